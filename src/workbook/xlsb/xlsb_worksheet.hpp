#pragma once
// A worksheet part of an Excel binary workbook (xl/worksheets/sheetN.bin):
// the cell records inside its sheet data, read in one streaming pass
// straight into a SheetTable (row 1 of the sheet goes to `header`, the rows
// below it to the table). Each cell is typed as the .xlsx reader types it:
// numbers (RK or real) by the whole-number rule, or as date-times where the
// cell's format shows a date; inline, rich and shared texts; booleans;
// error values as their text; and the cached values of formulas. Blank
// cells hold nothing and do not widen the table.

#include <cstddef>
#include <string>
#include <vector>

#include "workbook/cell_value.hpp"
#include "workbook/package/zip_package.hpp"
#include "workbook/sheet_table.hpp"
#include "workbook/xlsx/xlsx_styles.hpp"

namespace brelvo {

struct XlsbSheetContext {
    const StyleFormats& styles;
    bool date1904 = false;
    /// How many shared strings the table's pool holds (ids 0..n-1).
    std::size_t shared_strings = 0;
    /// Most cells (rows x columns) the table may get.
    std::size_t max_cells = 0;
};

/// Reads worksheet part `part` of sheet `sheet_name` into `table` and
/// `header`. Throws WorkbookError.
void read_xlsb_worksheet(const ZipPackage& package, const std::string& part, const std::string& sheet_name,
                         const XlsbSheetContext& context, SheetTable& table, std::vector<CellValue>& header);
/// The same from the bytes of `source`, a part of `part_size` bytes: tests
/// feed a part in pieces of any size.
void read_xlsb_worksheet(ByteSource& source, std::uint64_t part_size, const std::string& part,
                         const std::string& sheet_name, const XlsbSheetContext& context, SheetTable& table,
                         std::vector<CellValue>& header);

}  // namespace brelvo
