#include "workbook/xlsx/xlsx_reader.hpp"

#include "workbook/ooxml/sheet_reading.hpp"
#include "workbook/xlsx/xlsx_shared_strings.hpp"
#include "workbook/xlsx/xlsx_styles.hpp"
#include "workbook/xlsx/xlsx_workbook_part.hpp"
#include "workbook/xlsx/xlsx_worksheet.hpp"

namespace brelvo {
namespace {

// The XML parsers of each part.
const OoxmlPartReaders kXlsxParts{
    [](const ZipPackage& package, const std::string& part, StringPool& pool, bool fast_path) {
        return read_shared_strings(package, part, pool, fast_path);
    },
    [](const ZipPackage& package, const std::string& part, NumberFormats& formats) {
        return read_style_formats(package, part, formats);
    },
    [](const ZipPackage& package, const std::string& part, const WorksheetContext& context, TableFiller& filler) {
        read_worksheet(package, part, context, filler);
    },
};

}  // namespace

std::vector<std::string> list_xlsx_sheets(const ZipPackage& package) {
    return worksheet_names(read_workbook_info(package));
}

SheetTable read_xlsx_sheet(const ZipPackage& package, const std::string& sheet_name, std::size_t max_cells,
                           bool fast_path) {
    return read_ooxml_sheet(package, read_workbook_info(package), sheet_name, max_cells, fast_path, kXlsxParts);
}

WorkbookBrowse browse_xlsx(const ZipPackage& package, std::size_t max_cells) {
    return browse_ooxml(package, read_workbook_info(package), max_cells, kXlsxParts);
}

}  // namespace brelvo
