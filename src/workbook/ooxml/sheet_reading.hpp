#pragma once
// Reading one sheet of an Office Open XML workbook, the same steps for .xlsx
// and .xlsb: the sheet found by its exact name, its part checked, the shared
// strings put into the table's pool, the date styles, then the worksheet's
// cells through the shared filler. Each format brings only its part parsers.

#include <cstddef>
#include <string>

#include "workbook/cells/table_filler.hpp"
#include "workbook/cells/style_formats.hpp"
#include "workbook/ooxml/workbook_info.hpp"
#include "workbook/ooxml/worksheet_context.hpp"
#include "workbook/package/zip_package.hpp"
#include "workbook/sheet_table.hpp"
#include "workbook/table/string_pool.hpp"
#include "workbook/workbook_browse.hpp"

namespace brelvo {

/// The part parsers of one format.
struct OoxmlPartReaders {
    /// Appends the shared strings of a part to a pool; how many it read.
    std::size_t (*shared_strings)(const ZipPackage&, const std::string& part, StringPool&, bool fast_path);
    /// The date styles of the styles part (none for an empty name).
    StyleFormats (*style_formats)(const ZipPackage&, const std::string& part, NumberFormats&);
    /// The cells of a worksheet part into the filler.
    void (*worksheet)(const ZipPackage&, const std::string& part, const WorksheetContext&, TableFiller&);
};

/// Reads sheet `sheet_name` (exact name) of the workbook `info` describes.
/// Throws WorkbookError.
SheetTable read_ooxml_sheet(const ZipPackage& package, const WorkbookInfo& info, const std::string& sheet_name,
                            std::size_t max_cells, bool fast_path, const OoxmlPartReaders& readers);

/// Lists the worksheets of the workbook `info` describes and reads the
/// first, on the fast path. Throws WorkbookError.
WorkbookBrowse browse_ooxml(const ZipPackage& package, const WorkbookInfo& info, std::size_t max_cells,
                            const OoxmlPartReaders& readers);

}  // namespace brelvo
