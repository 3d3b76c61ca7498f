#include "workbook/xlsx/xlsx_styles.hpp"

#include <charconv>
#include <optional>
#include <unordered_map>

#include "workbook/cells/number_format.hpp"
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
    StyleFormats styles;
    if (part.empty() || !package.has(part)) return styles;
    read_part(package, part, [&](PartStream& stream) {
        XmlTokenizer xml(stream, part);
        using K = XmlTokenizer::Kind;
        // numFmtId -> the part's own format; an id it defines counts over
        // the built-in one of the same number.
        std::unordered_map<int, std::optional<NumberFormat>> custom;
        // numFmtId -> its id in `formats`, once a cell style used it.
        std::unordered_map<int, FormatId> kept;
        bool in_cell_xfs = false;
        for (K k = xml.next(); k != K::End; k = xml.next()) {
            if (k == K::EndTag) {
                if (xml.name() == "cellXfs") in_cell_xfs = false;
                continue;
            }
            if (k != K::StartTag) continue;
            const std::string_view name = xml.name();
            std::string_view raw;
            if (name == "numFmt") {
                std::string code;
                xml.attribute_text("formatCode", code);
                if (xml.attribute("numFmtId", raw)) custom[parse_id(raw)] = coded_number_format(code);
            } else if (name == "cellXfs") {
                in_cell_xfs = true;
            } else if (name == "xf" && in_cell_xfs) {
                const int id = xml.attribute("numFmtId", raw) ? parse_id(raw) : 0;
                const auto it = custom.find(id);
                const bool date = it != custom.end() ? it->second && it->second->date : is_date_format_id(id);
                auto [at, added] = kept.try_emplace(id, kNoFormat);
                if (added) {
                    const std::optional<NumberFormat> format = it != custom.end() ? it->second : builtin_number_format(id);
                    if (format) at->second = formats.add(*format);
                }
                styles.push(date, at->second);
            }
        }
    });
    return styles;
}

}  // namespace brelvo
