#include "workbook/ooxml/sheet_reading.hpp"

#include "workbook/failure.hpp"
#include "workbook/read_messages.hpp"

namespace brelvo {

SheetTable read_ooxml_sheet(const ZipPackage& package, const WorkbookInfo& info, const std::string& sheet_name,
                            std::size_t max_cells, bool fast_path, const OoxmlPartReaders& readers) {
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
        shared = readers.shared_strings(package, info.shared_strings_part, filler.strings(), fast_path);
    }
    const StyleFormats styles = readers.style_formats(package, info.styles_part, filler.formats());
    const WorksheetContext context{styles, info.date1904, shared, fast_path};
    readers.worksheet(package, sheet->part, context, filler);
    // No shrink_to_fit: the reservations follow the part's own sizes, and
    // capacity that was never written takes no memory, while copying a
    // million-row table would cost as much as a good part of reading it.
    return filler.finish();
}

WorkbookBrowse browse_ooxml(const ZipPackage& package, const WorkbookInfo& info, std::size_t max_cells,
                            const OoxmlPartReaders& readers) {
    WorkbookBrowse browse;
    browse.sheets = worksheet_names(info);
    if (!browse.sheets.empty()) {
        browse.first = read_ooxml_sheet(package, info, browse.sheets.front(), max_cells, true, readers);
    }
    return browse;
}

}  // namespace brelvo
