#pragma once
// The refusals of the delimited text reader, each in one place.

#include <cstdint>
#include <string>

#include "workbook/cells/sheet_limits.hpp"

namespace brelvo {

/// ICU without the converter a text's encoding needs (a build fault).
inline std::string no_text_converter_message() {
    return "Impossibile preparare la lettura del testo del file (convertitore ICU non disponibile).";
}

/// A text ICU cannot convert.
inline std::string undecodable_text_message() { return "Il testo del file non può essere decodificato."; }

/// NUL characters, which no text export writes: the file is binary data.
inline std::string nul_in_text_message(std::uint64_t line) {
    return "Il file di testo è danneggiato: alla riga " + std::to_string(line) +
           " contiene caratteri nulli, come un file binario.";
}

/// A file that starts with the UTF-8 byte-order mark but holds bytes that
/// are not UTF-8.
inline std::string not_utf8_message(std::uint64_t line) {
    return "Il file di testo si dichiara in UTF-8, ma alla riga " + std::to_string(line) +
           " contiene byte che non sono UTF-8: salvalo di nuovo in UTF-8 e riprova.";
}

/// More data rows than a worksheet holds.
inline std::string too_many_rows_message(const std::string& sheet) {
    return "Il foglio \"" + sheet + "\" ha più di " + std::to_string(kWorksheetMaxDataRows) +
           " righe oltre all'intestazione, più di quante un foglio Excel ne possa contenere.";
}

/// More columns than a worksheet holds.
inline std::string too_many_columns_message(const std::string& sheet) {
    return "Il foglio \"" + sheet + "\" ha più di " + std::to_string(kWorksheetMaxColumns) +
           " colonne, più di quante un foglio Excel ne possa contenere.";
}

}  // namespace brelvo
