#pragma once
// The workbook part of an Excel binary workbook (xl/workbook.bin): its
// sheets in order (BrtBundleSh: name, relationship id, visibility), the date
// system (BrtWbProp), and, through the part's relationships (XML, as in
// .xlsx), where each sheet, the styles and the shared strings are.

#include <optional>
#include <string>
#include <vector>

#include "workbook/ooxml/workbook_info.hpp"
#include "workbook/package/zip_package.hpp"

namespace brelvo {

/// The binary workbook part of `package`, found as the .xlsx reader finds
/// its workbook part (the package relationships, then the content types),
/// or "xl/workbook.bin" when neither names one; nothing when the package's
/// workbook part is not a binary one.
std::optional<std::string> xlsb_workbook_part(const ZipPackage& package);

/// Reads workbook part `part` and its relationships. Throws WorkbookError.
WorkbookInfo read_xlsb_workbook(const ZipPackage& package, const std::string& part);

}  // namespace brelvo
