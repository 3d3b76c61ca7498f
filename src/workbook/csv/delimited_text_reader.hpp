#pragma once
// Reading delimited text files (CSV and the like, as management and
// accounting programs export them) as one sheet named after the file.
// The encoding (text_encoding.hpp) and the separator (separator_choice.hpp)
// are found from the content; fields are split as in delimited_fields.hpp.
// Every non-empty field becomes a text cell exactly as written (a code
// "00123" or an amount "1.234,56" stays that text: a guessed type would
// change keys); an empty field is an empty cell. The first record gives the
// labels by the usual header rule (header_labels.hpp); shorter records are
// padded with empty cells, longer ones widen the table. As in the other
// readers, the table reaches the last row and the last column that hold a
// value, and the worksheet's limits apply.
//
// The file is read a piece at a time and decoded as it goes: besides the
// table only a piece and a field cut by its end are held. The texts a column
// repeats are kept once in the table (repeated_texts.hpp).

#include <cstddef>
#include <string>
#include <vector>

#include "workbook/cells/sheet_limits.hpp"
#include "workbook/csv/text_source.hpp"
#include "workbook/sheet_table.hpp"

namespace brelvo {

/// The name of the one sheet of the text file at `path` (file_sheet_name.hpp).
std::string delimited_text_sheet_name(const std::string& path);

/// The one sheet name of the text file at `path`.
std::vector<std::string> list_delimited_text_sheets(const std::string& path);

/// Reads the text file at `path` as sheet `sheet_name`, which must be its
/// sheet's name. Throws WorkbookError with an Italian message.
SheetTable read_delimited_text_sheet(const std::string& path, const std::string& sheet_name,
                                     std::size_t max_cells = kMaxTableCells);

struct DelimitedTextOptions {
    std::size_t piece_bytes = std::size_t{1} << 20;  ///< bytes read at a time (at least 4)
    std::size_t max_cells = kMaxTableCells;          ///< cells the table may claim
};

/// Reads the text in `source` into a table; `sheet_name` names it in
/// messages. Throws WorkbookError with an Italian message.
SheetTable read_delimited_text(TextSource& source, const std::string& sheet_name,
                               const DelimitedTextOptions& options = {});

}  // namespace brelvo
