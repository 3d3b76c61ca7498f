#pragma once
// The Office Open XML (.xlsx, .xlsm) reader: the package, then its parts.

#include <string>
#include <vector>

#include "workbook/cells/sheet_limits.hpp"
#include "workbook/package/zip_package.hpp"
#include "workbook/sheet_table.hpp"
#include "workbook/workbook_browse.hpp"

namespace brelvo {

/// The names of the worksheets of the workbook in `package`, in workbook
/// order, exactly as stored (chart sheets, which hold no cells, are left
/// out). Throws WorkbookError.
std::vector<std::string> list_xlsx_sheets(const ZipPackage& package);

/// Reads sheet `sheet_name` (exact name) of the workbook in `package` into a
/// table: row 1 gives the labels (see header_labels.hpp), the rows below the
/// data. A sheet needing more than `max_cells` cells is refused. Throws
/// WorkbookError. With `fast_path` false every part is read token by token
/// instead of through the fast scanners; the outcome is the same (tests and
/// the fuzzer compare the two).
SheetTable read_xlsx_sheet(const ZipPackage& package, const std::string& sheet_name,
                           std::size_t max_cells = kMaxTableCells, bool fast_path = true);

/// Lists the sheets and reads the first, reading the workbook part once.
/// Throws WorkbookError.
WorkbookBrowse browse_xlsx(const ZipPackage& package, std::size_t max_cells = kMaxTableCells);

}  // namespace brelvo
