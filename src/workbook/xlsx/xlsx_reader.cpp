#include "workbook/xlsx/xlsx_reader.hpp"

#include "workbook/failure.hpp"
#include "workbook/read_messages.hpp"
#include "workbook/xlsx/xlsx_shared_strings.hpp"
#include "workbook/xlsx/xlsx_styles.hpp"
#include "workbook/xlsx/xlsx_workbook_part.hpp"
#include "workbook/xlsx/xlsx_worksheet.hpp"

namespace brelvo {

std::vector<std::string> list_xlsx_sheets(const ZipPackage& package) {
    std::vector<std::string> names;
    for (auto& sheet : read_workbook_info(package).sheets) {
        if (sheet.cells) names.push_back(std::move(sheet.name));
    }
    return names;
}

SheetTable read_xlsx_sheet(const ZipPackage& package, const std::string& sheet_name, std::size_t max_cells,
                           bool fast_path) {
    const WorkbookInfo info = read_workbook_info(package);
    const SheetEntry* sheet = nullptr;
    for (const auto& s : info.sheets) {
        if (s.name == sheet_name) {
            sheet = &s;
            break;
        }
    }
    if (sheet == nullptr || !sheet->cells) throw WorkbookError(sheet_not_found_message(sheet_name));
    if (sheet->part.empty() || !package.has(sheet->part)) {
        throw WorkbookError(missing_sheet_part_message(sheet_name, sheet->part));
    }

    TableFiller filler(sheet_name, max_cells);
    std::size_t shared = 0;
    if (!info.shared_strings_part.empty() && package.has(info.shared_strings_part)) {
        shared = read_shared_strings(package, info.shared_strings_part, filler.strings(), fast_path);
    }
    const StyleFormats styles = read_style_formats(package, info.styles_part, filler.formats());
    WorksheetContext context{styles, info.date1904, shared, fast_path};
    read_worksheet(package, sheet->part, context, filler);
    // No shrink_to_fit: the reservations follow the part's own sizes, and
    // capacity that was never written takes no memory, while copying a
    // million-row table would cost as much as a good part of reading it.
    return filler.finish();
}

}  // namespace brelvo
