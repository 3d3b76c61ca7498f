#pragma once
// Reading workbooks: the two operations the program needs. The format is
// chosen from the file's content (a zip package is Office Open XML, or an
// OpenDocument spreadsheet when its mimetype entry says so, or an Excel
// binary workbook when its workbook part is binary; an OLE2 compound file
// is the older .xls; a text is delimited text), not from its name.

#include <optional>
#include <string>
#include <vector>

#include "workbook/sheet_table.hpp"
#include "workbook/workbook_browse.hpp"

namespace brelvo {

/// The names of the sheets of the workbook at `path`, in workbook order,
/// exactly as stored. Throws WorkbookError with an Italian message.
std::vector<std::string> list_sheets(const std::string& path);

/// Reads the sheet named exactly `sheet_name`: its first row gives the column
/// labels (made unique and textual), the other rows the data, cell by cell
/// with their own types. Throws WorkbookError with an Italian message.
SheetTable read_sheet(const std::string& path, const std::string& sheet_name);

/// What a browse shows: the sheets of the workbook at `path`, and the
/// first one read, opening the file and recognising its format once (an
/// .ods's content part is read once for both). Nothing when any of it
/// fails: list_sheets and read_sheet then say which step failed and why,
/// as the browse reports them apart.
std::optional<WorkbookBrowse> browse_workbook(const std::string& path);

}  // namespace brelvo
