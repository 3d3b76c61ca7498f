#pragma once
// Reading workbooks in the binary .xls format: BIFF8 (Excel 97 and later)
// and BIFF5 (Excel 5 and 95) workbook streams, in an OLE2 compound file or
// on their own, and the files of Excel 2.1 to 4.0 (old_biff.hpp), read in
// this process. Every length, count, row and column is checked against its
// record and the sheet's limits before use, so a damaged or hostile file is
// refused with a message and never read outside its bytes.

#include <string>
#include <vector>

#include "workbook/compound/compound_file.hpp"
#include "workbook/sheet_table.hpp"
#include "workbook/workbook_browse.hpp"

namespace brelvo {

/// The names of the worksheets of the .xls workbook at `path`, in workbook
/// order (chart sheets, macro sheets and modules have no cells and are left
/// out). Throws WorkbookError with an Italian message.
std::vector<std::string> list_xls_sheets(const std::string& path);

/// Reads the worksheet named exactly `sheet_name` of the .xls workbook at
/// `path`, with the same header rule and cell types as the .xlsx reader.
/// Throws WorkbookError with an Italian message.
SheetTable read_xls_sheet(const std::string& path, const std::string& sheet_name);

/// The same two on a compound file already loaded (the format probe loads
/// it once for both its own check and the reading).
std::vector<std::string> list_xls_sheets(const CompoundFile& file);
SheetTable read_xls_sheet(const CompoundFile& file, const std::string& sheet_name);

/// Lists the sheets of the loaded compound file and reads the first, as the
/// two above do, through one reading of its workbook stream and globals.
WorkbookBrowse browse_xls(const CompoundFile& file);

/// The name a worksheet stored alone in a compound file goes by, as it has
/// no name of its own there.
inline constexpr const char* kUnnamedWorksheet = "Foglio1";

/// The same two on a file that is a workbook stream with no compound file
/// around it, as some programs write an .xls and as Excel 2.1 to 4.0 wrote
/// every file: its own sheets, or, for a worksheet stored alone, one sheet
/// named after the file (file_sheet_name.hpp).
std::vector<std::string> list_biff_file_sheets(const std::string& path);
SheetTable read_biff_file_sheet(const std::string& path, const std::string& sheet_name);
/// Both, through one reading of the file and of its globals.
WorkbookBrowse browse_biff_file(const std::string& path);

}  // namespace brelvo
