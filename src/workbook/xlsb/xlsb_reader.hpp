#pragma once
// The Excel binary workbook (.xlsb) reader: a zip package as for .xlsx, whose
// parts hold BIFF12 records instead of XML (the relationships stay XML).

#include <string>
#include <vector>

#include "workbook/cells/sheet_limits.hpp"
#include "workbook/package/zip_package.hpp"
#include "workbook/sheet_table.hpp"
#include "workbook/workbook_browse.hpp"

namespace brelvo {

/// Whether `package` holds an Excel binary workbook (its workbook part is
/// a .bin part, xl/workbook.bin as Excel writes it).
bool is_xlsb_package(const ZipPackage& package);

/// The names of the worksheets of the binary workbook in `package`, in
/// workbook order, exactly as stored (chart sheets are left out). Throws
/// WorkbookError.
std::vector<std::string> list_xlsb_sheets(const ZipPackage& package);

/// Reads sheet `sheet_name` (exact name) into a table, as read_xlsx_sheet
/// does for .xlsx: row 1 gives the labels, the rows below the data; a sheet
/// needing more than `max_cells` cells is refused. Throws WorkbookError.
SheetTable read_xlsb_sheet(const ZipPackage& package, const std::string& sheet_name,
                           std::size_t max_cells = kMaxTableCells);

/// Lists the sheets and reads the first, reading the workbook part once.
/// Throws WorkbookError.
WorkbookBrowse browse_xlsb(const ZipPackage& package, std::size_t max_cells = kMaxTableCells);

}  // namespace brelvo
