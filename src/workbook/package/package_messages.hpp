#pragma once
// The refusals of the zip container, each in one place: a package or a part
// that cannot be read is damage to the file, whatever the format inside.

#include <string>

namespace brelvo {

/// A package that cannot be read as a zip archive.
inline std::string damaged_package_message() {
    return "Il file è danneggiato o incompleto: l'archivio della cartella di lavoro non si può leggere.";
}

/// A part whose bytes cannot be read (or inflated, or checked).
inline std::string part_unreadable_message(const std::string& part) {
    return "Il file è danneggiato: la parte \"" + part + "\" della cartella di lavoro non si può leggere.";
}

/// A part that inflates beyond the bound on its expansion.
inline std::string part_expansion_message(const std::string& part) {
    return "Il file è danneggiato o non sicuro: la parte \"" + part +
           "\" si espande oltre ogni misura ragionevole una volta decompressa.";
}

/// A part the workbook needs that the package does not hold.
inline std::string missing_part_message(const std::string& part) {
    return "Il file è danneggiato: manca la parte \"" + part + "\" della cartella di lavoro.";
}

}  // namespace brelvo
