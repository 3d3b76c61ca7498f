#pragma once
// The refusals every reader gives in the same words, whatever the format:
// the user sees one sentence for one situation.

#include <cstddef>
#include <string>

namespace brelvo {

/// The Italian message for a workbook saved with a password (an encrypted
/// Office Open XML package, or an .xls with its content encrypted).
inline std::string password_protected_message() {
    return "Il file è protetto da password: togli la password in Excel (o salvane una copia senza) e riprova.";
}

/// The Italian messages for a file that cannot be opened: missing, a
/// folder, not readable by the user, or unreadable for another reason.
inline std::string file_missing_message(const std::string& path) {
    return "Il file \"" + path + "\" non esiste (o non è più disponibile).";
}
inline std::string file_is_folder_message(const std::string& path) { return "\"" + path + "\" è una cartella, non un file."; }
inline std::string file_access_denied_message(const std::string& path) {
    return "Impossibile leggere il file \"" + path + "\": accesso negato.";
}
inline std::string file_unreadable_message(const std::string& path) { return "Impossibile leggere il file \"" + path + "\"."; }

/// The Italian message for a file that is no format the program reads.
inline std::string not_a_workbook_message() {
    return "Il file non è una cartella di lavoro Excel (.xlsx, .xlsm, .xlsb, .xls), un foglio di calcolo OpenDocument "
           "(.ods) o un file di testo delimitato (.csv, .txt).";
}

/// The Italian message for a sheet with more distinct texts than a
/// table's pool can number.
inline std::string too_many_texts_message() { return "Troppi testi distinti nel foglio."; }

/// The Italian message for a sheet name the workbook does not have.
inline std::string sheet_not_found_message(const std::string& sheet_name) {
    return "Foglio \"" + sheet_name + "\" non trovato nel file.";
}

/// The Italian message for a file without a byte of content (or with only
/// the byte-order mark of a text).
inline std::string empty_file_message() { return "Il file è vuoto: non è una cartella di lavoro Excel."; }

/// The Italian message for a sheet whose table would need more than
/// `max_cells` cells (rows × columns).
inline std::string sheet_too_big_message(const std::string& sheet_name, std::size_t max_cells) {
    return "Il foglio \"" + sheet_name + "\" è troppo grande per essere caricato (oltre " + std::to_string(max_cells) +
           " celle).";
}

/// The Italian message for a cell that names a shared string the workbook
/// does not have.
inline std::string missing_shared_string_message(const std::string& sheet_name) {
    return "Il file è danneggiato: il foglio \"" + sheet_name +
           "\" usa un testo condiviso che la cartella di lavoro non contiene.";
}

/// The Italian message for a zip package that holds no workbook part.
inline std::string no_workbook_in_package_message() {
    return "Il file non è una cartella di lavoro Excel: nel pacchetto manca la cartella di lavoro.";
}

/// The Italian message for a sheet whose part (`part`, empty when the
/// workbook names none) is missing from the package.
inline std::string missing_sheet_part_message(const std::string& sheet_name, const std::string& part) {
    return "Il file è danneggiato: manca la parte del foglio \"" + sheet_name + "\"" +
           (part.empty() ? std::string() : " (" + part + ")") + ".";
}

}  // namespace brelvo
