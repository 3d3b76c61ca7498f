#include "workbook/xlsx_shared_strings.hpp"

#include "workbook/ooxml_text.hpp"
#include "workbook/xml_tokenizer.hpp"

namespace brelvo {
namespace {

// Room for the strings the part announces, within what its size allows
// (a string item takes at least 16 bytes of XML, and its text no more
// bytes than the XML that holds it).
void reserve(const XmlTokenizer& xml, std::uint64_t part_size, StringPool& pool) {
    std::string_view raw;
    std::uint64_t announced = 0;
    if (xml.attribute("uniqueCount", raw) || xml.attribute("count", raw)) {
        for (char c : raw) {
            if (c < '0' || c > '9' || announced > (std::uint64_t{1} << 40)) break;
            announced = announced * 10 + static_cast<std::uint64_t>(c - '0');
        }
    }
    const std::uint64_t texts = std::min(announced, part_size / 16);
    const std::uint64_t bytes = std::min<std::uint64_t>(part_size, std::uint64_t{512} << 20);
    pool.reserve(static_cast<std::size_t>(texts), static_cast<std::size_t>(texts == 0 ? 0 : bytes));
}

}  // namespace

std::size_t read_shared_strings(const ZipPackage& package, const std::string& part, StringPool& pool) {
    auto stream = package.open(part);
    XmlTokenizer xml(*stream, part);
    using K = XmlTokenizer::Kind;
    std::string text;
    std::size_t count = 0;
    bool in_item = false;
    bool in_t = false;
    for (K k = xml.next(); k != K::End; k = xml.next()) {
        switch (k) {
            case K::StartTag:
                if (xml.is("sst")) {
                    reserve(xml, stream->size_hint(), pool);
                } else if (xml.is("si")) {
                    in_item = true;
                    text.clear();
                } else if (xml.is("rPh")) {
                    xml.skip_element();
                } else if (xml.is("t") && in_item) {
                    in_t = true;
                }
                break;
            case K::Text:
                if (in_t) xml.append_text(text);
                break;
            case K::EndTag:
                if (xml.is("t")) {
                    in_t = false;
                } else if (xml.is("si") && in_item) {
                    decode_x_escapes(text);
                    pool.add(text);
                    ++count;
                    in_item = false;
                }
                break;
            case K::End: break;
        }
    }
    return count;
}

}  // namespace brelvo
