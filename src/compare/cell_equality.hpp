#pragma once
// When a cell of file 1 and a cell of file 2 hold the same value, for the
// change report. Two versions of one list often come from different
// programs: an .xlsx keeps numbers and dates typed, while a CSV export has
// every value as text ("12,5", "31/01/2024"). So besides equal values of one
// type, a text that reads as the other cell's number, date-time or boolean
// counts as that value.
//
// Two cells are the same when:
//   - both are empty (an empty text counts as empty);
//   - both are numbers (whole or decimal) with equal values;
//   - both are date-times equal to the millisecond;
//   - both are texts, exactly equal; or both booleans, equal;
//   - one is a text and the other a number n, and the text, trimmed, is
//     written as 1234.5, 1234,5, 1.234,5 or 1,234.5 (optional sign,
//     thousands in groups of three) with one of its readings equal to n:
//     "1.234" reads both as 1.234 and as 1234;
//   - one is a text and the other a date-time d, and the text, trimmed, is
//     yyyy-mm-dd, yyyy-mm-dd hh:mm[:ss] (a 'T' may stand for the space) or
//     dd/mm/yyyy [hh:mm[:ss]], naming d to the millisecond;
//   - one is a text and the other a boolean, and the text is TRUE/VERO or
//     FALSE/FALSO in any case, with the same truth.
// Anything else differs.

#include <cstddef>

#include "workbook/table/table_view.hpp"

namespace brelvo {

/// True when cell (row_a, col_a) of `a` and cell (row_b, col_b) of `b` hold
/// the same value by the rule above.
bool same_cell(const TableView& a, std::size_t row_a, std::size_t col_a, const TableView& b, std::size_t row_b,
               std::size_t col_b);

}  // namespace brelvo
