#include "workbook/xlsb/xlsb_reader.hpp"

#include <algorithm>

#include "workbook/failure.hpp"
#include "workbook/read_messages.hpp"
#include "workbook/xlsb/xlsb_shared_strings.hpp"
#include "workbook/xlsb/xlsb_styles.hpp"
#include "workbook/xlsb/xlsb_workbook_part.hpp"
#include "workbook/xlsb/xlsb_worksheet.hpp"

namespace brelvo {
namespace {

XlsbWorkbook read_workbook(const ZipPackage& package) {
    const auto part = xlsb_workbook_part(package);
    if (!part) throw WorkbookError(no_workbook_in_package_message());
    return read_xlsb_workbook(package, *part);
}

}  // namespace

bool is_xlsb_package(const ZipPackage& package) { return xlsb_workbook_part(package).has_value(); }

std::vector<std::string> list_xlsb_sheets(const ZipPackage& package) {
    std::vector<std::string> names;
    for (auto& sheet : read_workbook(package).sheets) {
        if (sheet.cells) names.push_back(std::move(sheet.name));
    }
    return names;
}

SheetTable read_xlsb_sheet(const ZipPackage& package, const std::string& sheet_name, std::size_t max_cells) {
    const XlsbWorkbook book = read_workbook(package);
    const auto sheet = std::find_if(book.sheets.begin(), book.sheets.end(),
                                    [&](const XlsbSheetEntry& s) { return s.name == sheet_name; });
    if (sheet == book.sheets.end() || !sheet->cells) throw WorkbookError(sheet_not_found_message(sheet_name));
    if (sheet->part.empty() || !package.has(sheet->part)) {
        throw WorkbookError(missing_sheet_part_message(sheet_name, sheet->part));
    }
    TableFiller filler(sheet_name, max_cells);
    std::size_t shared = 0;
    if (!book.shared_strings_part.empty() && package.has(book.shared_strings_part)) {
        shared = read_xlsb_shared_strings(package, book.shared_strings_part, filler.strings());
    }
    const StyleFormats styles = read_xlsb_style_formats(package, book.styles_part, filler.formats());
    const XlsbSheetContext context{styles, book.date1904, shared};
    read_xlsb_worksheet(package, sheet->part, context, filler);
    return filler.finish();
}

}  // namespace brelvo
