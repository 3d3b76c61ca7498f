#include "workbook/ods/ods_number_styles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "workbook/failure.hpp"

namespace brelvo {
namespace {

class TextSource final : public ByteSource {
public:
    explicit TextSource(std::string bytes) : bytes_(std::move(bytes)) {}
    std::size_t read(char* dst, std::size_t n) override {
        const std::size_t take = std::min(n, bytes_.size() - pos_);
        std::memcpy(dst, bytes_.data() + pos_, take);
        pos_ += take;
        return take;
    }

private:
    std::string bytes_;
    std::size_t pos_ = 0;
};

const std::string kNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\"";

// The code of each cell style of an office:automatic-styles element.
std::map<std::string, std::string> codes_of(const std::string& styles) {
    TextSource source("<office:automatic-styles" + kNamespaces + ">" + styles + "</office:automatic-styles>");
    XmlTokenizer xml(source, "content.xml");
    OdsNumberStyles read;
    EXPECT_EQ(xml.next(), XmlTokenizer::Kind::StartTag);
    read.read(xml);
    NumberFormats formats;
    std::map<std::string, std::string> codes;
    for (const auto& [name, id] : read.cell_formats(formats)) codes[name] = formats.get(id).code;
    return codes;
}

std::string cell_style(const std::string& name, const std::string& data_style) {
    return "<style:style style:name=\"" + name + "\" style:family=\"table-cell\" style:data-style-name=\"" +
           data_style + "\"/>";
}

// Each kind of data style as the Excel code LibreOffice itself writes for
// it when it saves the same sheet as .xlsx.
TEST(OdsNumberStyles, DataStylesBecomeTheExcelCodesLibreOfficeWrites) {
    struct Case {
        const char* data_style;
        const char* code;
    };
    const Case cases[] = {
        {"<number:number-style style:name=\"N\"><number:number number:decimal-places=\"2\" "
         "number:min-decimal-places=\"2\" number:min-integer-digits=\"1\" number:grouping=\"true\"/>"
         "</number:number-style>",
         "#,##0.00"},
        {"<number:number-style style:name=\"N\"><number:number number:decimal-places=\"3\" "
         "number:min-decimal-places=\"1\" number:min-integer-digits=\"2\"/></number:number-style>",
         "00.0##"},
        {"<number:percentage-style style:name=\"N\"><number:number number:decimal-places=\"0\" "
         "number:min-integer-digits=\"1\"/><number:text>%</number:text></number:percentage-style>",
         "0%"},
        {"<number:currency-style style:name=\"N\"><number:number number:decimal-places=\"2\" "
         "number:min-integer-digits=\"1\" number:grouping=\"true\"/><number:text> </number:text>"
         "<number:currency-symbol number:language=\"de\" number:country=\"DE\">€</number:currency-symbol>"
         "</number:currency-style>",
         "#,##0.00\\ [$€-407]"},
        {"<number:date-style style:name=\"N\"><number:day/><number:text>.</number:text><number:month "
         "number:textual=\"true\"/><number:text> </number:text><number:year number:style=\"long\"/>"
         "</number:date-style>",
         "d\".\"mmm\\ yyyy"},
        {"<number:time-style style:name=\"N\" number:truncate-on-overflow=\"false\"><number:hours/>"
         "<number:text>:</number:text><number:minutes number:style=\"long\"/></number:time-style>",
         "[h]:mm"},
    };
    for (const Case& c : cases) {
        const auto codes = codes_of(std::string(c.data_style) + cell_style("ce1", "N"));
        ASSERT_EQ(codes.count("ce1"), 1u) << c.data_style;
        EXPECT_EQ(codes.at("ce1"), c.code) << c.data_style;
    }
}

// A currency whose negative values look otherwise is two sections, the
// positive one first; a style without a data style of its own takes its
// parent's; a boolean or text style and a missing one give no format; a
// loop of parents ends.
TEST(OdsNumberStyles, SectionsInheritanceAndStylesWithoutANumber) {
    const std::string styles =
        "<number:currency-style style:name=\"P\"><number:number number:decimal-places=\"2\" "
        "number:min-integer-digits=\"1\"/><number:currency-symbol>€</number:currency-symbol></number:currency-style>"
        "<number:currency-style style:name=\"M\"><style:text-properties fo:color=\"#ff0000\"/>"
        "<number:text>-</number:text><number:number number:decimal-places=\"2\" number:min-integer-digits=\"1\"/>"
        "<number:currency-symbol>€</number:currency-symbol>"
        "<style:map style:condition=\"value()&gt;=0\" style:apply-style-name=\"P\"/></number:currency-style>"
        "<number:boolean-style style:name=\"B\"><number:boolean/></number:boolean-style>" +
        cell_style("money", "M") + cell_style("yes", "B") + cell_style("lost", "nowhere") +
        "<style:style style:name=\"child\" style:family=\"table-cell\" style:parent-style-name=\"money\"/>"
        "<style:style style:name=\"a\" style:family=\"table-cell\" style:parent-style-name=\"b\"/>"
        "<style:style style:name=\"b\" style:family=\"table-cell\" style:parent-style-name=\"a\"/>";
    const std::map<std::string, std::string> expected = {{"money", "0.00[$€];[RED]-0.00[$€]"},
                                                         {"child", "0.00[$€];[RED]-0.00[$€]"}};
    EXPECT_EQ(codes_of(styles), expected);
}

}  // namespace
}  // namespace brelvo
