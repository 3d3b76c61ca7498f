#pragma once
// Whether two readings show every cell with the same number format: the
// tables' equality compares values only, and two reading paths must agree
// on formats too.

#include <cstddef>

#include "workbook/sheet_table.hpp"

namespace brelvo::fuzz {

inline bool same_number_formats(const SheetTable& a, const SheetTable& b) {
    if (a.row_count() != b.row_count() || a.column_count() != b.column_count()) return false;
    for (std::size_t c = 0; c < a.column_count(); ++c) {
        for (std::size_t r = 0; r < a.row_count(); ++r) {
            const FormatId x = a.number_format(r, c), y = b.number_format(r, c);
            if ((x == kNoFormat) != (y == kNoFormat)) return false;
            if (x != kNoFormat && !(a.number_formats().get(x) == b.number_formats().get(y))) return false;
        }
    }
    return true;
}

}  // namespace brelvo::fuzz
