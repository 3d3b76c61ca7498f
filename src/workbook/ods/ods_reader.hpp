#pragma once
// The OpenDocument spreadsheet (.ods) reader: the package, then its
// content part, streamed once per operation.

#include <string>
#include <vector>

#include "workbook/cells/sheet_limits.hpp"
#include "workbook/package/zip_package.hpp"
#include "workbook/sheet_table.hpp"
#include "workbook/workbook_browse.hpp"

namespace brelvo {

/// The names of the sheets of the OpenDocument spreadsheet in `package`, in
/// document order, exactly as stored. An encrypted document is refused with
/// the password message, a document of another kind (text, presentation) as
/// such. Throws WorkbookError.
std::vector<std::string> list_ods_sheets(const ZipPackage& package);

/// Reads sheet `sheet_name` (exact name) into a table with the same labels
/// and cell types as the other readers give: row 1 gives the labels (see
/// header_labels.hpp), the rows below the data, up to the last cell with a
/// value. A sheet needing more than `max_cells` cells, or holding values
/// beyond a worksheet's last row or column, is refused. Throws WorkbookError.
/// With `fast_path` false every cell is read token by token instead of
/// through the fast scanner; the outcome is the same (tests and the fuzzer
/// compare the two).
SheetTable read_ods_sheet(const ZipPackage& package, const std::string& sheet_name,
                          std::size_t max_cells = kMaxTableCells, bool fast_path = true);

/// Lists the sheets and reads the first, as list_ods_sheets and
/// read_ods_sheet do, in one pass over the content part. Throws WorkbookError.
WorkbookBrowse browse_ods(const ZipPackage& package, std::size_t max_cells = kMaxTableCells);

}  // namespace brelvo
