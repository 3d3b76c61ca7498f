#pragma once
// A worksheet part of an Excel binary workbook (xl/worksheets/sheetN.bin):
// the cell records inside its sheet data, read in one streaming pass
// straight into the table through the filler every reader shares. Each cell is typed as the .xlsx reader types it:
// numbers (RK or real) by the whole-number rule, or as date-times where the
// cell's format shows a date; inline, rich and shared texts; booleans;
// error values as their text; and the cached values of formulas. Blank
// cells hold nothing and do not widen the table.

#include <cstddef>
#include <string>
#include <vector>

#include "workbook/cells/table_filler.hpp"
#include "workbook/ooxml/worksheet_context.hpp"
#include "workbook/package/zip_package.hpp"

namespace brelvo {

/// Reads worksheet part `part` into `filler`. Throws WorkbookError.
void read_xlsb_worksheet(const ZipPackage& package, const std::string& part, const WorksheetContext& context,
                         TableFiller& filler);
/// The same from the bytes of `source`, a part of `part_size` bytes: tests
/// feed a part in pieces of any size.
void read_xlsb_worksheet(ByteSource& source, std::uint64_t part_size, const std::string& part,
                         const WorksheetContext& context, TableFiller& filler);

}  // namespace brelvo
