#pragma once
// The styles part, as far as reading values needs it: which cell styles
// (indexes into cellXfs, the `s` of a cell) show numbers as dates or times.

#include <cstdint>
#include <string>
#include <vector>

#include "workbook/ooxml/date_styles.hpp"
#include "workbook/package/zip_package.hpp"

namespace brelvo {

/// Reads the styles part `part` (nothing when `part` is empty).
DateStyles read_date_styles(const ZipPackage& package, const std::string& part);

}  // namespace brelvo
