#pragma once
// The refusals of the writer, each in one place: the checks before a result
// is written (does the table fit a worksheet?) and the failures of writing
// and replacing the file. A failure's sentence names the file and ends with
// a reason; the reasons, lower case and without a full stop, are the same on
// every platform for the same situation.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brelvo {

namespace write_text {

inline std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

/// "1.048.576": counts in messages use the Italian thousands separator.
inline std::string grouped(std::size_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    return out;
}

}  // namespace write_text

// ---- the reasons -----------------------------------------------------------

inline std::string folder_missing_reason(const std::string& folder) {
    return "la cartella " + write_text::quoted(folder) + " non esiste";
}
inline std::string folder_path_not_folder_reason(const std::string& folder) {
    return "il percorso della cartella " + write_text::quoted(folder) + " non indica una cartella";
}
inline std::string folder_not_writable_reason(const std::string& folder) {
    return "non si hanno i permessi per scrivere nella cartella " + write_text::quoted(folder);
}
inline std::string folder_read_only_medium_reason(const std::string& folder) {
    return "la cartella " + write_text::quoted(folder) + " si trova su un supporto di sola lettura";
}
inline constexpr const char* kDiskFullReason = "lo spazio su disco è esaurito";
inline constexpr const char* kFileTooLargeReason = "il file supera la dimensione massima consentita";
inline constexpr const char* kPathTooLongReason = "il percorso è troppo lungo";
inline constexpr const char* kTooManyLinksReason =
    "il percorso passa per troppi collegamenti simbolici (forse un collegamento che rimanda a sé stesso)";
inline constexpr const char* kDiskIoReason = "errore di input/output del disco";
inline constexpr const char* kOutOfMemoryReason = "memoria insufficiente";
/// Windows: another program (Excel, above all) holds the file open.
inline constexpr const char* kHeldOpenReason = "il file è aperto in un altro programma; chiudilo e riprova";
/// Windows: the file is marked read-only.
inline constexpr const char* kReadOnlyFileReason = "il file è di sola lettura";
/// Windows: an error code the system has no text for.
inline std::string system_error_reason(std::uint32_t code) { return "errore di sistema " + std::to_string(code); }
/// A frame the workbook library left short: a disk filling up, above all.
inline constexpr const char* kIncompleteOutputReason =
    "il file prodotto era incompleto, probabilmente per spazio su disco insufficiente";
inline std::string writer_library_reason(std::string_view detail) {
    return "errore della libreria di scrittura (" + std::string(detail) + ")";
}
inline std::string compression_library_reason(std::string_view detail) {
    return "errore della libreria di compressione (" + std::string(detail) + ")";
}

// ---- the file and its folder -----------------------------------------------

inline std::string empty_output_path_message() { return "Il percorso del file da scrivere è vuoto."; }

inline std::string output_path_is_folder_message(const std::string& path) {
    return "Il percorso " + write_text::quoted(path) + " indica una cartella, non un file.";
}

/// The folder the file is to go into is not a folder.
inline std::string output_folder_not_folder_message(const std::string& path, const std::string& folder) {
    return "Impossibile scrivere " + write_text::quoted(path) + ": " + write_text::quoted(folder) +
           " non è una cartella.";
}

inline std::string cannot_write_message(const std::string& path, const std::string& reason) {
    return "Impossibile scrivere " + write_text::quoted(path) + ": " + reason + ".";
}

inline std::string no_temporary_file_message(const std::string& folder) {
    return "Impossibile creare un file temporaneo nella cartella " + write_text::quoted(folder) + ".";
}

inline std::string writing_failed_message(const std::string& path, const std::string& reason) {
    return "Scrittura di " + write_text::quoted(path) + " non riuscita: " + reason + ".";
}

inline std::string cannot_replace_message(const std::string& path, const std::string& reason) {
    return "Impossibile sostituire il file " + write_text::quoted(path) + ": " + reason + ".";
}

// ---- a table that a worksheet cannot hold ------------------------------------

inline std::string too_many_rows_to_write_message(std::size_t rows, std::size_t max_rows) {
    return "La tabella da scrivere ha " + write_text::grouped(rows) +
           " righe, ma un foglio Excel ne può contenere al massimo " + write_text::grouped(max_rows) +
           " oltre all'intestazione.";
}

inline std::string too_many_columns_to_write_message(std::size_t columns, std::size_t max_columns) {
    return "La tabella da scrivere ha " + write_text::grouped(columns) +
           " colonne, ma un foglio Excel ne può contenere al massimo " + write_text::grouped(max_columns) + ".";
}

/// Why a text does not fit a cell: too many characters...
inline std::string text_too_long_reason(std::size_t length, std::size_t max_length) {
    return "ha " + write_text::grouped(length) + " caratteri, ma una cella di Excel ne può contenere al massimo " +
           write_text::grouped(max_length);
}
/// ...or control characters whose escapes take it over the limit.
inline std::string escaped_text_too_long_reason(std::size_t max_length) {
    return "contiene caratteri di controllo che, codificati come Excel richiede, lo portano oltre il massimo di " +
           write_text::grouped(max_length) + " caratteri per cella";
}

inline std::string header_text_too_long_message(const std::string& column, const std::string& reason) {
    return "L'intestazione della colonna " + column + " " + reason + ".";
}

/// `cell` is the cell's reference ("B7"), `label` its column's header.
inline std::string cell_text_too_long_message(const std::string& cell, std::string_view label,
                                              const std::string& reason) {
    return "Il testo della cella " + cell + " (colonna " + write_text::quoted(label) + ") " + reason + ".";
}

}  // namespace brelvo
