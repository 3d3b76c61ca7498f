#pragma once
// The workbook stream of an .xls file, read from its compound file: the
// stream named `Workbook` (Excel 97 and later) or `Book` (Excel 5 and 95),
// names compared without regard to case as the container format asks.

#include "workbook/compound/chained_stream.hpp"
#include "workbook/compound/compound_file.hpp"

namespace brelvo {

/// The workbook stream of the loaded compound file `file`, read in place
/// (valid while `file` lives). Throws WorkbookError: the damaged message
/// when the container cannot be followed, another when it holds no
/// workbook stream.
ChainedStream read_biff_stream(const CompoundFile& file);

}  // namespace brelvo
