#include "workbook/xlsx/xlsx_workbook_part.hpp"

#include "workbook/failure.hpp"
#include "workbook/xlsx/xlsx_messages.hpp"
#include "workbook/ooxml/ooxml_package.hpp"
#include "workbook/xml/xml_tokenizer.hpp"

namespace brelvo {
namespace {

bool is_true(const std::string& v) { return v == "1" || v == "true" || v == "on"; }

}  // namespace

WorkbookInfo read_workbook_info(const ZipPackage& package) {
    const std::string part = find_workbook_part(package);
    const std::vector<Relationship> rels = read_relationships(package, part);
    WorkbookInfo info = workbook_info_of(part, rels);

    read_part(package, part, [&](PartStream& stream) {
        XmlTokenizer xml(stream, part);
        using K = XmlTokenizer::Kind;
        bool root_checked = false;
        for (K k = xml.next(); k != K::End; k = xml.next()) {
            if (k != K::StartTag) continue;
            if (!root_checked) {
                if (xml.name() != "workbook") {
                    throw WorkbookError(not_a_spreadsheet_document_message());
                }
                root_checked = true;
                continue;
            }
            if (xml.name() == "workbookPr") {
                std::string v;
                if (xml.attribute_text("date1904", v)) info.date1904 = is_true(v);
            } else if (xml.name() == "sheet" && xml.depth() == 3) {
                SheetEntry sheet;
                xml.attribute_text("name", sheet.name);
                std::string id;
                xml.attribute_text("id", id);
                resolve_sheet_part(rels, id, sheet);
                info.sheets.push_back(std::move(sheet));
            }
        }
    });
    return info;
}

}  // namespace brelvo
