#pragma once
// The workbook part of an .xlsx package: its sheets in order, where each
// sheet's part is, the date system, and the styles and shared-string parts.

#include "workbook/ooxml/workbook_info.hpp"
#include "workbook/package/zip_package.hpp"

namespace brelvo {

/// Reads the workbook part and its relationships. Throws WorkbookError.
WorkbookInfo read_workbook_info(const ZipPackage& package);

}  // namespace brelvo
