#pragma once
// The texts with which the output section reports the choice of the output
// file, in the log and in its error box.

#include <string>

namespace brelvo {

/// "Percorso output impostato: {path}"
inline std::string output_path_set_log(const std::string& path) { return "Percorso output impostato: " + path; }

/// "Errore durante la scelta del file di output:\n{message}"
inline std::string output_choice_failure_box(const std::string& message) {
    return "Errore durante la scelta del file di output:\n" + message;
}
/// "Errore scelta file di output: {message}"
inline std::string output_choice_failure_log(const std::string& message) {
    return "Errore scelta file di output: " + message;
}

}  // namespace brelvo
