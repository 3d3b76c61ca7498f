#pragma once
// What the cells of a worksheet part are read with, besides its bytes: the
// workbook's date styles and date system, and how many shared strings the
// table's pool already holds. The same for .xlsx and .xlsb.

#include <cstddef>

#include "workbook/cells/style_formats.hpp"

namespace brelvo {

/// What a worksheet's cells are read with.
struct WorksheetContext {
    const StyleFormats& styles;
    bool date1904 = false;
    /// How many shared strings the table's pool holds (ids 0..n-1).
    std::size_t shared_strings = 0;
    /// Whether rows and cells of the usual shapes are scanned straight from
    /// the buffer (XML parts). The result is the same either way; tests turn
    /// it off to compare the fast path with the general one.
    bool fast_path = true;
    /// When set, counts the cells that went through the fast path (tests
    /// check with it that the fast path is the one they exercise).
    std::size_t* fast_cells = nullptr;
};

}  // namespace brelvo
