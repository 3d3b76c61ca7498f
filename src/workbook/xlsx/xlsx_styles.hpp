#pragma once
// The styles part, as far as reading values needs it: the number format of
// each cell style (an index into cellXfs, the `s` of a cell), whether it
// shows numbers as dates or times, and the format the cell keeps.

#include <string>

#include "workbook/cells/style_formats.hpp"
#include "workbook/package/zip_package.hpp"
#include "workbook/table/number_formats.hpp"

namespace brelvo {

/// Reads the styles part `part` (nothing when `part` is empty); the number
/// formats its cell styles use go into `formats`.
StyleFormats read_style_formats(const ZipPackage& package, const std::string& part, NumberFormats& formats);

}  // namespace brelvo
