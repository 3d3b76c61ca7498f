#include "workbook/xlsx/xlsx_styles.hpp"

#include <charconv>

#include "workbook/xml/xml_tokenizer.hpp"

namespace brelvo {
namespace {

int parse_id(std::string_view raw) {
    int v = 0;
    while (!raw.empty() && raw.front() == ' ') raw.remove_prefix(1);
    const auto res = std::from_chars(raw.data(), raw.data() + raw.size(), v);
    return res.ec == std::errc() ? v : 0;
}

}  // namespace

StyleFormats read_style_formats(const ZipPackage& package, const std::string& part, NumberFormats& formats) {
    if (part.empty() || !package.has(part)) return {};
    StyleFormatsBuilder builder(formats);
    read_part(package, part, [&](PartStream& stream) {
        XmlTokenizer xml(stream, part);
        using K = XmlTokenizer::Kind;
        bool in_cell_xfs = false;
        std::string code;
        for (K k = xml.next(); k != K::End; k = xml.next()) {
            if (k == K::EndTag) {
                if (xml.name() == "cellXfs") in_cell_xfs = false;
                continue;
            }
            if (k != K::StartTag) continue;
            const std::string_view name = xml.name();
            std::string_view raw;
            if (name == "numFmt") {
                code.clear();
                xml.attribute_text("formatCode", code);
                if (xml.attribute("numFmtId", raw)) builder.define(parse_id(raw), code);
            } else if (name == "cellXfs") {
                in_cell_xfs = true;
            } else if (name == "xf" && in_cell_xfs) {
                builder.add_style(xml.attribute("numFmtId", raw) ? parse_id(raw) : 0);
            }
        }
    });
    return builder.finish();
}

}  // namespace brelvo
