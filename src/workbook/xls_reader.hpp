#pragma once
// Reading workbooks in the older binary .xls format (OLE2 compound files).

#include <string>
#include <vector>

#include "workbook/sheet_table.hpp"

namespace brelvo {

/// The names of the sheets of the .xls workbook at `path`, in workbook order.
/// Throws WorkbookError with an Italian message.
std::vector<std::string> list_xls_sheets(const std::string& path);

/// Reads the sheet named exactly `sheet_name` of the .xls workbook at `path`,
/// with the same header rule and cell types as the .xlsx reader.
/// Throws WorkbookError with an Italian message.
SheetTable read_xls_sheet(const std::string& path, const std::string& sheet_name);

}  // namespace brelvo
