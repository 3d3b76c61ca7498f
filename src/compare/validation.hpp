#pragma once
// The common precondition of the preview and of the comparison run, and the
// run's guard against overwriting a source workbook.

#include <string>

#include "compare/compare_messages.hpp"
#include "compare/key_labels.hpp"
#include "workbook/sheet_table.hpp"

namespace brelvo {

/// The part of the form that validation looks at. The further key columns
/// hold their fields as they are: "" or kNoKeyColumn choose none.
struct ValidationInput {
    const SheetTable* df1 = nullptr;
    const SheetTable* df2 = nullptr;
    std::string column1_name;
    std::string column2_name;
    std::string output_path;
    std::string column1_name_2;
    std::string column1_name_3;
    std::string column2_name_2;
    std::string column2_name_3;
};

/// Checks the form in the fixed order and throws ValidationError with the
/// first failing check's message:
///   1 "Carica il File Excel 1."                       df1 missing
///   2 "Carica il File Excel 2."                       df2 missing
///   3 "Seleziona la colonna di confronto del File 1." column1_name empty
///   4 "Seleziona la colonna di confronto del File 2." column2_name empty
///   5 "La colonna scelta per il File 1 non esiste nel foglio selezionato."
///   6 "La colonna scelta per il File 2 non esiste nel foglio selezionato."
///   7 "Seleziona il percorso del file Excel di output." output_path blank
/// then, for the further key columns, file 1 before file 2:
///   8 "La seconda colonna chiave scelta per il File {n} non esiste nel
///      foglio selezionato." / "La terza ..." (a set column that is not a
///      label of the sheet; each file's second, then its third)
///   9 "Scegli la seconda colonna chiave del File {n} prima della terza."
///  10 "Il File 1 e il File 2 devono avere lo stesso numero di colonne chiave."
/// Column names are compared exactly (not trimmed, case-sensitive); the
/// output path counts as blank when only white space. Changes nothing.
void _validate(const ValidationInput& form);

/// Refuses an output path that names the same file as one of the loaded
/// source workbooks, since writing there would replace the user's workbook
/// with all its other sheets. All paths are taken with surrounding white
/// space removed and compared as the files they name (relative spellings,
/// "./" and "..", symbolic links, hard links), whether or not the output file
/// exists yet. An empty source path is skipped. Pass the paths the loaded
/// tables were read from. Throws ValidationError:
///   "Il percorso di output coincide con il File Excel {n}: scegli un altro
///    file, per non sovrascrivere il file di origine."
void check_output_not_source(const std::string& output_path, const std::string& source_path1,
                             const std::string& source_path2);

}  // namespace brelvo
