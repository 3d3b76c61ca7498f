#pragma once
// The styles part of an Excel binary workbook (xl/styles.bin), as far as
// reading values needs it: which cell formats (BrtXF records of the cellXfs
// list, the style index of a cell) show numbers as dates or times, by their
// number format (built-in, or a BrtFmt format code).

#include <string>

#include "workbook/ooxml/date_styles.hpp"
#include "workbook/package/zip_package.hpp"

namespace brelvo {

/// Reads the styles part `part` (nothing when `part` is empty or missing).
/// Throws WorkbookError.
DateStyles read_xlsb_date_styles(const ZipPackage& package, const std::string& part);

}  // namespace brelvo
