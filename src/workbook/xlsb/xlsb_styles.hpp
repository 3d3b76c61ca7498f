#pragma once
// The styles part of an Excel binary workbook (xl/styles.bin), as far as
// reading values needs it: the number format of each cell format (BrtXF
// records of the cellXfs list, the style index of a cell), built-in or a
// BrtFmt format code, and whether it shows numbers as dates or times.

#include <string>

#include "workbook/cells/style_formats.hpp"
#include "workbook/table/number_formats.hpp"
#include "workbook/package/zip_package.hpp"

namespace brelvo {

/// Reads the styles part `part` (nothing when `part` is empty or missing);
/// the number formats its cell formats use go into `formats`. Throws
/// WorkbookError.
StyleFormats read_xlsb_style_formats(const ZipPackage& package, const std::string& part, NumberFormats& formats);

}  // namespace brelvo
