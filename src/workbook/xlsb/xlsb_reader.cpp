#include "workbook/xlsb/xlsb_reader.hpp"

#include "workbook/failure.hpp"
#include "workbook/ooxml/sheet_reading.hpp"
#include "workbook/read_messages.hpp"
#include "workbook/xlsb/xlsb_shared_strings.hpp"
#include "workbook/xlsb/xlsb_styles.hpp"
#include "workbook/xlsb/xlsb_workbook_part.hpp"
#include "workbook/xlsb/xlsb_worksheet.hpp"

namespace brelvo {
namespace {

WorkbookInfo read_workbook(const ZipPackage& package) {
    const auto part = xlsb_workbook_part(package);
    if (!part) throw WorkbookError(no_workbook_in_package_message());
    return read_xlsb_workbook(package, *part);
}

// The BIFF12 parsers of each part; binary records have no fast path of
// their own.
const OoxmlPartReaders kXlsbParts{
    [](const ZipPackage& package, const std::string& part, StringPool& pool, bool) {
        return read_xlsb_shared_strings(package, part, pool);
    },
    [](const ZipPackage& package, const std::string& part, NumberFormats& formats) {
        return read_xlsb_style_formats(package, part, formats);
    },
    [](const ZipPackage& package, const std::string& part, const WorksheetContext& context, TableFiller& filler) {
        read_xlsb_worksheet(package, part, context, filler);
    },
};

}  // namespace

bool is_xlsb_package(const ZipPackage& package) { return xlsb_workbook_part(package).has_value(); }

std::vector<std::string> list_xlsb_sheets(const ZipPackage& package) { return worksheet_names(read_workbook(package)); }

SheetTable read_xlsb_sheet(const ZipPackage& package, const std::string& sheet_name, std::size_t max_cells) {
    return read_ooxml_sheet(package, read_workbook(package), sheet_name, max_cells, true, kXlsbParts);
}

WorkbookBrowse browse_xlsb(const ZipPackage& package, std::size_t max_cells) {
    return browse_ooxml(package, read_workbook(package), max_cells, kXlsbParts);
}

}  // namespace brelvo
