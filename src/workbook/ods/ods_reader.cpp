#include "workbook/ods/ods_reader.hpp"

#include <algorithm>
#include <optional>

#include "workbook/failure.hpp"
#include "workbook/ods/ods_content.hpp"
#include "workbook/ods/ods_messages.hpp"
#include "workbook/ods/ods_package.hpp"
#include "workbook/read_messages.hpp"
#include "workbook/xml/xml_tokenizer.hpp"

namespace brelvo {
namespace {

const std::string kContent = "content.xml";
const std::string kStyles = "styles.xml";

void check_readable(const ZipPackage& package) {
    check_ods_package(package);
    if (!package.has(kContent)) throw WorkbookError(ods_content_missing_message());
}

// The named and automatic styles of styles.xml, where a document keeps the
// data styles its named cell styles use.
OdsNumberStyles read_shared_styles(const ZipPackage& package) {
    OdsNumberStyles styles;
    if (!package.has(kStyles)) return styles;
    read_part(package, kStyles, [&](PartStream& stream) {
        XmlTokenizer xml(stream, kStyles);
        using K = XmlTokenizer::Kind;
        for (K k = xml.next(); k != K::End; k = xml.next()) {
            if (k == K::StartTag && (xml.is("styles") || xml.is("automatic-styles"))) styles.read(xml);
        }
    });
    return styles;
}

}  // namespace

std::vector<std::string> list_ods_sheets(const ZipPackage& package) {
    check_readable(package);
    std::vector<std::string> names;
    read_part(package, kContent, [&](PartStream& stream) { names = read_ods_sheet_names(stream, kContent); });
    return names;
}

SheetTable read_ods_sheet(const ZipPackage& package, const std::string& sheet_name, std::size_t max_cells,
                          bool fast_path) {
    check_readable(package);
    TableFiller filler(sheet_name, max_cells);
    OdsNumberStyles styles = read_shared_styles(package);
    bool found = false;
    // The reader stops after the sheet; read_part reads the rest of the
    // part too, so that its checksum is checked before the table is trusted.
    read_part(package, kContent, [&](PartStream& stream) {
        found = read_ods_sheet_cells(stream, kContent, OdsReadOptions{fast_path, nullptr, &styles, stream.size_hint()},
                                     filler);
    });
    if (!found) throw WorkbookError(sheet_not_found_message(sheet_name));
    return filler.finish();
}

WorkbookBrowse browse_ods(const ZipPackage& package, std::size_t max_cells) {
    check_readable(package);
    WorkbookBrowse browse;
    std::optional<TableFiller> first;
    OdsNumberStyles styles = read_shared_styles(package);
    // As in read_ods_sheet, the whole part is read, and its checksum
    // checked, before the table is trusted.
    read_part(package, kContent, [&](PartStream& stream) {
        browse.sheets = read_ods_sheet_names_and_first(
            stream, kContent, OdsReadOptions{true, nullptr, &styles, stream.size_hint()}, max_cells, first);
    });
    if (first) browse.first = first->finish();
    return browse;
}

}  // namespace brelvo
