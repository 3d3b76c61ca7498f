#include "workbook/ods/ods_number_styles.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "workbook/cells/number_format.hpp"

namespace brelvo {
namespace {

using K = XmlTokenizer::Kind;

int int_attribute(XmlTokenizer& xml, std::string_view local, int fallback) {
    std::string_view raw;
    if (!xml.attribute(local, raw)) return fallback;
    int v = 0;
    const auto res = std::from_chars(raw.data(), raw.data() + raw.size(), v);
    return res.ec == std::errc() && v >= 0 ? std::min(v, 30) : fallback;
}

bool is_long(XmlTokenizer& xml) {
    std::string_view raw;
    return xml.attribute("style", raw) && raw == "long";
}

// Excel's locale ids of the languages office people most use, for the
// currency's [$€-410]: the id tells Excel and LibreOffice which separators
// and symbol placement the code was written for.
std::string locale_id(std::string_view language, std::string_view country) {
    struct Locale {
        std::string_view language, country;
        unsigned id;
    };
    static constexpr Locale kLocales[] = {
        {"it", "IT", 0x410}, {"it", "CH", 0x810}, {"de", "DE", 0x407}, {"de", "AT", 0xC07}, {"de", "CH", 0x807},
        {"fr", "FR", 0x40C}, {"fr", "BE", 0x80C}, {"fr", "CH", 0x100C}, {"es", "ES", 0xC0A}, {"pt", "PT", 0x816},
        {"nl", "NL", 0x413}, {"nl", "BE", 0x813}, {"en", "US", 0x409}, {"en", "GB", 0x809}, {"en", "IE", 0x1809},
    };
    for (const Locale& l : kLocales) {
        if (l.language == language && l.country == country) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "-%X", l.id);
            return buf;
        }
    }
    return {};
}

// A literal text of the style as the code shows it: a space escaped as
// LibreOffice escapes it, the characters Excel shows as they are left
// alone, any other text quoted.
void append_literal(std::string_view text, std::string& code) {
    bool plain = true;
    for (const char c : text)
        if (std::string_view("$-+/():!^&'~{}<>=%").find(c) == std::string_view::npos && c != ' ') plain = false;
    if (plain) {
        for (const char c : text) {
            if (c == ' ') code += '\\';
            code += c;
        }
        return;
    }
    code += '"';
    for (const char c : text)
        if (c != '"') code += c;
    code += '"';
}

// number:number: the whole part (grouped or not, with its least digits)
// and the decimals (their least shown as 0, the rest as #).
void append_number(XmlTokenizer& xml, std::string& code) {
    const int decimals = int_attribute(xml, "decimal-places", 0);
    const int least_decimals = std::min(int_attribute(xml, "min-decimal-places", decimals), decimals);
    const int least_whole = std::min(int_attribute(xml, "min-integer-digits", 1), 30);
    std::string_view raw;
    const bool grouped = xml.attribute("grouping", raw) && raw == "true";
    std::string whole(static_cast<std::size_t>(std::max(least_whole, 1)), '0');
    if (least_whole == 0) whole = "#";
    if (grouped) {
        while (whole.size() < 4) whole.insert(whole.begin(), '#');
        whole.insert(whole.end() - 3, ',');
    }
    code += whole;
    if (decimals > 0) {
        code += '.';
        code.append(static_cast<std::size_t>(least_decimals), '0');
        code.append(static_cast<std::size_t>(decimals - least_decimals), '#');
    }
}

void append_scientific(XmlTokenizer& xml, std::string& code) {
    const int decimals = int_attribute(xml, "decimal-places", 2);
    code += decimals > 0 ? "0." + std::string(static_cast<std::size_t>(decimals), '0') : "0";
    code += "E+";
    code.append(static_cast<std::size_t>(std::max(int_attribute(xml, "min-exponent-digits", 2), 1)), '0');
}

// The text of the element whose start tag is current (number:text,
// number:currency-symbol), through its end tag.
std::string element_text(XmlTokenizer& xml) {
    std::string text;
    const std::size_t depth = xml.depth();
    for (K k = xml.next(); k != K::End; k = xml.next()) {
        if (k == K::EndTag && xml.depth() == depth) return text;
        if (k == K::Text) xml.append_text(text);
    }
    xml.fail();
}

}  // namespace

std::string ods_data_style_code(XmlTokenizer& xml, std::string* positive_map) {
    const bool time_style = xml.is("time-style");
    std::string_view raw;
    const bool elapsed = time_style && xml.attribute("truncate-on-overflow", raw) && raw == "false";
    std::string code;
    bool has_number = false;
    const std::size_t depth = xml.depth();
    for (K k = xml.next(); k != K::End; k = xml.next()) {
        if (k == K::EndTag) {
            if (xml.depth() == depth) return has_number ? code : std::string();
            continue;
        }
        if (k != K::StartTag) continue;
        const bool long_form = is_long(xml);
        if (xml.is("number")) {
            append_number(xml, code);
            has_number = true;
        } else if (xml.is("scientific-number")) {
            append_scientific(xml, code);
            has_number = true;
        } else if (xml.is("fraction")) {
            code += "# ?/?";
            has_number = true;
        } else if (xml.is("day")) {
            code += long_form ? "dd" : "d";
            has_number = true;
        } else if (xml.is("month")) {
            const bool textual = xml.attribute("textual", raw) && raw == "true";
            code += textual ? (long_form ? "mmmm" : "mmm") : (long_form ? "mm" : "m");
            has_number = true;
        } else if (xml.is("year")) {
            code += long_form ? "yyyy" : "yy";
            has_number = true;
        } else if (xml.is("day-of-week")) {
            code += long_form ? "dddd" : "ddd";
            has_number = true;
        } else if (xml.is("hours")) {
            const std::string hours = long_form ? "hh" : "h";
            code += elapsed ? "[" + hours + "]" : hours;
            has_number = true;
        } else if (xml.is("minutes")) {
            code += long_form ? "mm" : "m";
            has_number = true;
        } else if (xml.is("seconds")) {
            code += long_form ? "ss" : "s";
            const int decimals = int_attribute(xml, "decimal-places", 0);
            if (decimals > 0) code += "." + std::string(static_cast<std::size_t>(decimals), '0');
            has_number = true;
        } else if (xml.is("am-pm")) {
            code += "AM/PM";
        } else if (xml.is("text")) {
            append_literal(element_text(xml), code);
            continue;
        } else if (xml.is("currency-symbol")) {
            std::string_view language, country;
            xml.attribute("language", language);
            xml.attribute("country", country);
            const std::string id = locale_id(language, country);
            const std::string symbol = element_text(xml);
            code += "[$" + symbol + id + "]";
            continue;
        } else if (xml.is("map") && positive_map != nullptr) {
            std::string condition;
            if (xml.attribute_text("condition", condition) && condition == "value()>=0")
                xml.attribute_text("apply-style-name", *positive_map);
        } else if (xml.is("text-properties")) {
            std::string_view color;
            if (xml.attribute("color", color) && (color == "#ff0000" || color == "#FF0000")) code.insert(0, "[RED]");
        }
        xml.skip_element();
    }
    xml.fail();
}

void OdsNumberStyles::read_data_style(XmlTokenizer& xml) {
    std::string name;
    xml.attribute_text("name", name);
    DataStyle style;
    style.code = ods_data_style_code(xml, &style.positive_map);
    if (!name.empty()) data_styles_[name] = std::move(style);
}

void OdsNumberStyles::read(XmlTokenizer& xml) {
    const std::size_t depth = xml.depth();
    for (K k = xml.next(); k != K::End; k = xml.next()) {
        if (k == K::EndTag) {
            if (xml.depth() == depth) return;
            continue;
        }
        if (k != K::StartTag) continue;
        if (xml.is("number-style") || xml.is("currency-style") || xml.is("percentage-style") ||
            xml.is("date-style") || xml.is("time-style")) {
            read_data_style(xml);
            continue;
        }
        if (xml.is("style")) {
            std::string_view family;
            if (xml.attribute("family", family) && family == "table-cell") {
                std::string name;
                CellStyle style;
                xml.attribute_text("name", name);
                xml.attribute_text("data-style-name", style.data_style);
                xml.attribute_text("parent-style-name", style.parent);
                if (!name.empty()) cell_styles_[name] = std::move(style);
            }
        }
        xml.skip_element();
    }
    xml.fail();
}

// The code of a data style with the section of its positive values first,
// as Excel writes a format whose negative numbers look otherwise.
std::string OdsNumberStyles::code_of(const std::string& data_style) const {
    const auto it = data_styles_.find(data_style);
    if (it == data_styles_.end() || it->second.code.empty()) return {};
    const auto positive = data_styles_.find(it->second.positive_map);
    if (it->second.positive_map.empty() || positive == data_styles_.end() || positive->second.code.empty())
        return it->second.code;
    return positive->second.code + ";" + it->second.code;
}

std::unordered_map<std::string, FormatId> OdsNumberStyles::cell_formats(NumberFormats& formats) const {
    std::unordered_map<std::string, FormatId> ids;
    for (const auto& [name, style] : cell_styles_) {
        // The data style of the style or of its nearest ancestor that has one;
        // a chain is followed no further than there are styles (a loop).
        const CellStyle* s = &style;
        for (std::size_t steps = 0; s->data_style.empty() && steps < cell_styles_.size(); ++steps) {
            const auto parent = cell_styles_.find(s->parent);
            if (parent == cell_styles_.end()) break;
            s = &parent->second;
        }
        const std::string code = code_of(s->data_style);
        const auto format = coded_number_format(code);
        if (format) {
            const FormatId id = formats.add(*format);
            if (id != kNoFormat) ids.emplace(name, id);
        }
    }
    return ids;
}

}  // namespace brelvo
