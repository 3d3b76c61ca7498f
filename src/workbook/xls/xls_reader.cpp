#include "workbook/xls/xls_reader.hpp"

#include "workbook/cells/sheet_limits.hpp"
#include "workbook/failure.hpp"
#include "workbook/read_messages.hpp"
#include "workbook/xls/biff_globals.hpp"
#include "workbook/xls/biff_sheet.hpp"
#include "workbook/xls/biff_stream.hpp"

namespace brelvo {

std::vector<std::string> list_xls_sheets(const std::string& path) {
    CompoundFile file;
    file.load(path);
    return list_xls_sheets(file);
}

SheetTable read_xls_sheet(const std::string& path, const std::string& sheet_name) {
    CompoundFile file;
    file.load(path);
    return read_xls_sheet(file, sheet_name);
}

std::vector<std::string> list_xls_sheets(const CompoundFile& file) {
    const ChainedStream stream = read_biff_stream(file);
    biff::Globals globals = biff::read_globals(stream, false);
    std::vector<std::string> names;
    names.reserve(globals.worksheets.size());
    for (auto& sheet : globals.worksheets) names.push_back(std::move(sheet.name));
    return names;
}

SheetTable read_xls_sheet(const CompoundFile& file, const std::string& sheet_name) {
    const ChainedStream stream = read_biff_stream(file);
    const biff::Globals globals = biff::read_globals(stream, true);
    const biff::SheetEntry* sheet = nullptr;
    for (const auto& s : globals.worksheets) {
        if (s.name == sheet_name) {
            sheet = &s;
            break;
        }
    }
    if (!sheet) throw WorkbookError(sheet_not_found_message(sheet_name));
    TableFiller filler(sheet_name, kMaxTableCells);
    filler.formats() = globals.formats;
    biff::read_sheet_cells(stream, globals, *sheet, filler);
    return filler.finish();
}

}  // namespace brelvo
