#include "workbook/xlsb/xlsb_workbook_part.hpp"

#include "workbook/failure.hpp"
#include "workbook/xlsb/biff12_records.hpp"
#include "workbook/ooxml/ooxml_package.hpp"

namespace brelvo {
namespace {

bool ends_with_bin(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".bin";
}

}  // namespace

std::optional<std::string> xlsb_workbook_part(const ZipPackage& package) {
    try {
        const std::string part = find_workbook_part(package);
        if (ends_with_bin(part)) return part;
        return std::nullopt;
    } catch (const WorkbookError&) {
        // No workbook through the relationships or the content types (whose
        // fallback knows only the XML workbook's type): the usual name.
        if (package.has("xl/workbook.bin")) return std::string("xl/workbook.bin");
        return std::nullopt;
    }
}

WorkbookInfo read_xlsb_workbook(const ZipPackage& package, const std::string& part) {
    const std::vector<Relationship> rels = read_relationships(package, part);
    WorkbookInfo book = workbook_info_of(part, rels);
    read_part(package, part, [&](PartStream& stream) {
        xlsb::RecordReader records(stream, stream.size_hint(), part);
        xlsb::Record r;
        std::string id;
        while (records.next(r)) {
            xlsb::Fields f(r.data);
            if (r.type == xlsb::kWbProp) {
                std::uint32_t flags = 0;
                if (!f.u32(flags)) xlsb::damaged_part(part);
                book.date1904 = (flags & 0x01) != 0;
            } else if (r.type == xlsb::kBundleSh) {
                SheetEntry sheet;
                std::uint32_t state = 0, tab = 0;
                bool no_id = false;
                id.clear();
                if (!f.u32(state) || !f.u32(tab) || !f.nullable_wide_string(id, no_id) || !f.wide_string(sheet.name)) {
                    xlsb::damaged_part(part);
                }
                sheet.hidden = state != 0;
                if (!no_id) resolve_sheet_part(rels, id, sheet);
                book.sheets.push_back(std::move(sheet));
            }
        }
    });
    return book;
}

}  // namespace brelvo
