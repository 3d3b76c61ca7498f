#include "workbook/xlsx_shared_strings.hpp"

#include "workbook/ooxml_text.hpp"
#include "workbook/xml_tokenizer.hpp"

namespace brelvo {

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
                if (xml.name() == "si") {
                    in_item = true;
                    text.clear();
                } else if (xml.name() == "rPh") {
                    xml.skip_element();
                } else if (xml.name() == "t" && in_item) {
                    in_t = true;
                }
                break;
            case K::Text:
                if (in_t) xml.append_text(text);
                break;
            case K::EndTag:
                if (xml.name() == "t") {
                    in_t = false;
                } else if (xml.name() == "si" && in_item) {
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
