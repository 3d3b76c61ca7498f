#pragma once
// The worksheet part: the cell grid, read in one streaming pass straight into
// the table through the filler every reader shares, with no per-cell
// allocation and nothing allocated for cells that hold no value, whatever
// dimension the sheet declares.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "workbook/cells/table_filler.hpp"
#include "workbook/ooxml/worksheet_context.hpp"
#include "workbook/package/zip_package.hpp"

namespace brelvo {

/// Reads worksheet part `part` into `filler`, whose table gains the
/// columns and rows that hold values (empty rows between them included).
/// Throws WorkbookError.
void read_worksheet(const ZipPackage& package, const std::string& part, const WorksheetContext& context,
                    TableFiller& filler);
/// The same from the bytes of `source` (the part `part`, which inflates to
/// about `size_hint` bytes): tests feed a part in pieces of any size.
void read_worksheet(ByteSource& source, std::uint64_t size_hint, const std::string& part,
                    const WorksheetContext& context, TableFiller& filler);

}  // namespace brelvo
