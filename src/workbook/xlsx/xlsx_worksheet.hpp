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
#include "workbook/package/zip_package.hpp"
#include "workbook/xlsx/xlsx_styles.hpp"

namespace brelvo {

struct WorksheetContext {
    const StyleFormats& styles;
    bool date1904 = false;
    /// How many shared strings the table's pool holds (ids 0..n-1).
    std::size_t shared_strings = 0;
    /// Whether rows and cells of the usual shapes are scanned straight from
    /// the buffer. The result is the same either way; tests turn it off to
    /// compare the fast path with the general one.
    bool fast_path = true;
    /// When set, counts the cells that went through the fast path (tests
    /// check with it that the fast path is the one they exercise).
    std::size_t* fast_cells = nullptr;
};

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
