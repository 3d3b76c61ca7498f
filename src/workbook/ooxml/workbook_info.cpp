#include "workbook/ooxml/workbook_info.hpp"

namespace brelvo {

WorkbookInfo workbook_info_of(const std::string& part, const std::vector<Relationship>& rels) {
    WorkbookInfo info;
    info.part = part;
    for (const auto& rel : rels) {
        if (rel.external) continue;
        if (info.styles_part.empty() && relationship_is(rel.type, "styles")) info.styles_part = rel.target;
        if (info.shared_strings_part.empty() && relationship_is(rel.type, "sharedStrings")) {
            info.shared_strings_part = rel.target;
        }
    }
    return info;
}

void resolve_sheet_part(const std::vector<Relationship>& rels, std::string_view id, SheetEntry& sheet) {
    for (const auto& rel : rels) {
        if (rel.id == id && !rel.external) {
            sheet.part = rel.target;
            sheet.cells = relationship_is(rel.type, "worksheet");
            return;
        }
    }
}

std::vector<std::string> worksheet_names(const WorkbookInfo& info) {
    std::vector<std::string> names;
    for (const auto& sheet : info.sheets) {
        if (sheet.cells) names.push_back(sheet.name);
    }
    return names;
}

}  // namespace brelvo
