#pragma once
// The refusals of the form's checks, of the key rules and of the result, each
// in one place: the handlers report them in their own wording (run_messages),
// and the tests compare with them here.

#include <cstddef>
#include <cstdint>
#include <string>

namespace brelvo {

// ---- the form's checks, in the order they are made ---------------------------

/// "Carica il File Excel {n}."
inline std::string load_file_message(int file_num) {
    return "Carica il File Excel " + std::to_string(file_num) + ".";
}

/// "Seleziona la colonna di confronto del File {n}."
inline std::string choose_column_message(int file_num) {
    return "Seleziona la colonna di confronto del File " + std::to_string(file_num) + ".";
}

/// A key column that the loaded sheet of file `file_num` (1 or 2) does not have.
inline std::string missing_column_message(int file_num) {
    return "La colonna scelta per il File " + std::to_string(file_num) + " non esiste nel foglio selezionato.";
}

inline constexpr const char* kChooseOutputPathMessage = "Seleziona il percorso del file Excel di output.";

/// Key column `index` of file `file_num` (0 the comparison column, 1 the
/// second, 2 the third) that its loaded sheet does not have.
inline std::string missing_key_column_message(int file_num, std::size_t index) {
    if (index == 0) return missing_column_message(file_num);
    return std::string(index == 1 ? "La seconda" : "La terza") + " colonna chiave scelta per il File " +
           std::to_string(file_num) + " non esiste nel foglio selezionato.";
}

/// A third key column chosen without a second.
inline std::string second_key_column_first_message(int file_num) {
    return "Scegli la seconda colonna chiave del File " + std::to_string(file_num) + " prima della terza.";
}

/// Key columns of different numbers in the two files.
inline constexpr const char* kDifferentKeyCountsMessage =
    "Il File 1 e il File 2 devono avere lo stesso numero di colonne chiave.";

/// An output path that names the loaded workbook of file `file_num`.
inline std::string output_is_source_message(int file_num) {
    return "Il percorso di output coincide con il File Excel " + std::to_string(file_num) +
           ": scegli un altro file, per non sovrascrivere il file di origine.";
}

// ---- the key rules -------------------------------------------------------------

inline std::string regex_prefix(int file_num) { return "Regex File " + std::to_string(file_num); }

/// "Regex File {n} abilitata ma pattern non valorizzato."
inline std::string regex_without_pattern_message(int file_num) {
    return regex_prefix(file_num) + " abilitata ma pattern non valorizzato.";
}

/// "Regex File {n} non valida: {reason}", the reason being the engine's.
inline std::string invalid_regex_message(int file_num, const std::string& reason) {
    return regex_prefix(file_num) + " non valida: " + reason;
}

/// A pattern that met the matching limits on the key of data row `row` (from 1).
inline std::string regex_too_costly_message(int file_num, std::size_t row) {
    return regex_prefix(file_num) + ": il pattern richiede troppi tentativi sul valore della riga " +
           std::to_string(row) +
           " (ricerca interrotta per evitare il blocco del programma). Semplificare il pattern, "
           "ad esempio evitando quantificatori annidati come (a+)+.";
}

// ---- the result ----------------------------------------------------------------

/// A result of more rows than a worksheet holds (`max_rows`).
inline std::string result_too_big_message(std::uint64_t rows, std::uint64_t max_rows) {
    return "Il risultato avrebbe " + std::to_string(rows) + " righe, più delle " + std::to_string(max_rows) +
           " che un foglio Excel può contenere. Succede quando molte righe hanno la stessa chiave (o la chiave "
           "vuota) in entrambi i file: rivedi le colonne di confronto o le regole delle chiavi.";
}

/// A stored choice the program does not know.
inline std::string unknown_compare_mode_message(const std::string& text) {
    return "Condizione di confronto sconosciuta: " + text;
}
inline std::string unknown_output_mode_message(const std::string& text) { return "Tipo di output sconosciuto: " + text; }
inline std::string unknown_join_mode_message(const std::string& text) { return "Tipo di join sconosciuto: " + text; }

}  // namespace brelvo
