#pragma once
// The texts with which the file section reports choosing a file and reading
// a sheet, in the log and in its error boxes, each in one place.

#include <cstddef>
#include <string>

namespace brelvo {

/// A workbook that lists no sheet at all.
inline constexpr const char* kNoSheetsMessage = "Nessun foglio trovato nel file selezionato.";

/// "Caricato elenco fogli del File {n}: {file name}"
inline std::string sheets_listed_log(int file_num, const std::string& file_name) {
    return "Caricato elenco fogli del File " + std::to_string(file_num) + ": " + file_name;
}

/// "Letto File {n} / foglio '{sheet}' con {rows} righe e {columns} colonne."
inline std::string sheet_read_log(int file_num, const std::string& sheet, std::size_t rows, std::size_t columns) {
    return "Letto File " + std::to_string(file_num) + " / foglio '" + sheet + "' con " + std::to_string(rows) +
           " righe e " + std::to_string(columns) + " colonne.";
}

/// "Errore durante l'apertura del file {n}:\n{message}"
inline std::string open_failure_box(int file_num, const std::string& message) {
    return "Errore durante l'apertura del file " + std::to_string(file_num) + ":\n" + message;
}
/// "Errore apertura File {n}: {message}"
inline std::string open_failure_log(int file_num, const std::string& message) {
    return "Errore apertura File " + std::to_string(file_num) + ": " + message;
}

/// "Errore durante la lettura del foglio del file {n}:\n{message}"
inline std::string read_failure_box(int file_num, const std::string& message) {
    return "Errore durante la lettura del foglio del file " + std::to_string(file_num) + ":\n" + message;
}
/// "Errore lettura foglio File {n}: {message}"
inline std::string read_failure_log(int file_num, const std::string& message) {
    return "Errore lettura foglio File " + std::to_string(file_num) + ": " + message;
}

}  // namespace brelvo
