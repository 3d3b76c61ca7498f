#pragma once
// The cells of one worksheet substream of a BIFF5 or BIFF8 workbook stream,
// typed as the .xlsx reader types them: texts (shared, inline, rich),
// numbers by the shared whole-number rule or as date-times where the cell's
// style shows a date, booleans, error values as their text, and the cached
// results of formulas. Blank cells hold nothing and do not widen the table.

#include <vector>

#include "workbook/cells/table_filler.hpp"
#include "workbook/xls/biff_globals.hpp"

namespace brelvo::biff {

/// Reads the cells of `sheet` into `filler`. Throws WorkbookError (the
/// damaged message) for a substream that cannot be followed.
void read_sheet_cells(const ChainedStream& stream, const Globals& globals, const SheetEntry& sheet,
                      TableFiller& filler);

}  // namespace brelvo::biff
