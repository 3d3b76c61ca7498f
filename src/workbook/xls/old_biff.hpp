#pragma once
// Excel 2.1, 3.0 and 4.0 files (BIFF2, BIFF3, BIFF4), whose records stand
// in the file itself with no compound file around them: one worksheet, or,
// for an Excel 4.0 workbook (BIFF4W), several, each behind a SHEETHDR
// record that names it. Their cells are a small fixed set (BLANK, INTEGER,
// NUMBER, LABEL, BOOLERR, FORMULA with its cached result, RK) and go into
// the table as every other reader's do; their FORMAT and XF records say
// which numbers show as dates; their texts are bytes in the file's code
// page. Chart and macro sheets hold no cells to compare and are left out.

#include <string>
#include <vector>

#include "workbook/compound/chained_stream.hpp"
#include "workbook/sheet_table.hpp"
#include "workbook/workbook_browse.hpp"

namespace brelvo::biff {

/// Whether `stream` starts with the BOF record of BIFF2, BIFF3 or BIFF4.
bool is_old_biff(const ChainedStream& stream);

/// The worksheets of the BIFF2-4 file `stream`, in file order; a file that
/// is one worksheet has one, named `file_name`. Throws WorkbookError: the
/// password message for an encrypted file, the version message for a file
/// with no worksheet (a chart or a macro sheet alone), the damaged message
/// for records that cannot be followed.
std::vector<std::string> list_old_biff_sheets(const ChainedStream& stream, const std::string& file_name);

/// Reads the worksheet named exactly `sheet_name`, with the same header
/// rule and cell types as the other readers.
SheetTable read_old_biff_sheet(const ChainedStream& stream, const std::string& sheet_name,
                               const std::string& file_name);

/// Both: the worksheets, and the first one read, from one walk of the file's
/// records for its layout.
WorkbookBrowse browse_old_biff(const ChainedStream& stream, const std::string& file_name);

}  // namespace brelvo::biff
