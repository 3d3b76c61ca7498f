#include "workbook/xls/xls_reader.hpp"

#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "workbook/cells/sheet_limits.hpp"
#include "workbook/failure.hpp"
#include "workbook/file_sheet_name.hpp"
#include "workbook/platform/native_path.hpp"
#include "workbook/read_messages.hpp"
#include "workbook/xls/biff_globals.hpp"
#include "workbook/xls/biff_sheet.hpp"
#include "workbook/xls/biff_stream.hpp"
#include "workbook/xls/old_biff.hpp"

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

namespace {

// The names the worksheets of `globals` go by: a worksheet stored alone
// is named `alone_name`.
std::vector<std::string> sheet_names(const biff::Globals& globals, const std::string& alone_name) {
    if (globals.worksheet_alone) return {alone_name};
    std::vector<std::string> names;
    names.reserve(globals.worksheets.size());
    for (auto& sheet : globals.worksheets) names.push_back(sheet.name);
    return names;
}

// The names of the worksheets of a BIFF5/8 workbook stream; a worksheet
// stored alone is named `alone_name`.
std::vector<std::string> list_stream_sheets(const ChainedStream& stream, const std::string& alone_name) {
    const biff::Globals globals = biff::read_globals(stream, false);
    return sheet_names(globals, alone_name);
}

SheetTable read_entry(const ChainedStream& stream, const biff::Globals& globals, const biff::SheetEntry& sheet,
                      const std::string& sheet_name) {
    TableFiller filler(sheet_name, kMaxTableCells);
    filler.formats() = globals.formats;
    biff::read_sheet_cells(stream, globals, sheet, filler);
    return filler.finish();
}

SheetTable read_stream_sheet(const ChainedStream& stream, const std::string& sheet_name,
                             const std::string& alone_name) {
    const biff::Globals globals = biff::read_globals(stream, true);
    const biff::SheetEntry* sheet = nullptr;
    for (const auto& s : globals.worksheets) {
        if ((globals.worksheet_alone ? alone_name : s.name) == sheet_name) {
            sheet = &s;
            break;
        }
    }
    if (!sheet) throw WorkbookError(sheet_not_found_message(sheet_name));
    return read_entry(stream, globals, *sheet, sheet_name);
}

// The listing and the first sheet of a BIFF5/8 stream from one reading of
// its globals (with the shared strings, which the first sheet needs).
WorkbookBrowse browse_stream(const ChainedStream& stream, const std::string& alone_name) {
    const biff::Globals globals = biff::read_globals(stream, true);
    WorkbookBrowse browse{sheet_names(globals, alone_name), std::nullopt};
    if (!browse.sheets.empty())
        browse.first = read_entry(stream, globals, globals.worksheets.front(), browse.sheets.front());
    return browse;
}

ChainedStream read_whole_file(const std::string& path) {
    std::ifstream in(native_path(path), std::ios::binary | std::ios::ate);
    if (!in) throw WorkbookError(file_unreadable_message(path));
    const auto size = static_cast<std::streamoff>(in.tellg());
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    if (!in) throw WorkbookError(file_unreadable_message(path));
    return ChainedStream(std::move(bytes));
}

}  // namespace

std::vector<std::string> list_xls_sheets(const CompoundFile& file) {
    return list_stream_sheets(read_biff_stream(file), kUnnamedWorksheet);
}

SheetTable read_xls_sheet(const CompoundFile& file, const std::string& sheet_name) {
    return read_stream_sheet(read_biff_stream(file), sheet_name, kUnnamedWorksheet);
}

WorkbookBrowse browse_xls(const CompoundFile& file) { return browse_stream(read_biff_stream(file), kUnnamedWorksheet); }

std::vector<std::string> list_biff_file_sheets(const std::string& path) {
    const ChainedStream stream = read_whole_file(path);
    if (biff::is_old_biff(stream)) return biff::list_old_biff_sheets(stream, file_sheet_name(path));
    return list_stream_sheets(stream, file_sheet_name(path));
}

SheetTable read_biff_file_sheet(const std::string& path, const std::string& sheet_name) {
    const ChainedStream stream = read_whole_file(path);
    if (biff::is_old_biff(stream)) return biff::read_old_biff_sheet(stream, sheet_name, file_sheet_name(path));
    return read_stream_sheet(stream, sheet_name, file_sheet_name(path));
}

WorkbookBrowse browse_biff_file(const std::string& path) {
    const ChainedStream stream = read_whole_file(path);
    if (biff::is_old_biff(stream)) return biff::browse_old_biff(stream, file_sheet_name(path));
    return browse_stream(stream, file_sheet_name(path));
}

}  // namespace brelvo
