#include "workbook/write/worksheet_xml.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "workbook/cells/cell_text.hpp"
#include "workbook/sheet_table.hpp"

namespace brelvo {
namespace {

constexpr CellStyles kStyles{6, 7, 8, 9};

std::string whole_part(const TableView& t, std::size_t chunk = 1 << 20) {
    WorksheetXml xml(t, kStyles);
    std::string out, buf(chunk, '\0');
    while (const std::size_t n = xml.read(buf.data(), buf.size())) out.append(buf.data(), n);
    return out;
}

// The XML of one cell at B2 (the table's first row, second column).
std::string cell_xml(const CellValue& v) {
    SheetTable t;
    t.add_column("a");
    t.add_column("b");
    t.set(t.append_row(), 1, v);
    const std::string part = whole_part(t);
    const std::size_t row = part.find("<row r=\"2\">");
    if (row == std::string::npos) return "(no row 2)";
    const std::size_t start = row + 11, end = part.find("</row>", start);
    return part.substr(start, end - start);
}

TEST(WorksheetXml, WritesEachCellWithItsTypeAndExactValue) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        CellValue value;
        std::string xml;
    } cases[] = {
        {"text", std::string("abc"), R"(<c r="B2" t="inlineStr"><is><t>abc</t></is></c>)"},
        {"formula-like text", std::string("=1+1"), R"(<c r="B2" t="inlineStr"><is><t>=1+1</t></is></c>)"},
        {"markup", std::string("a&b<c>\"d'"), R"(<c r="B2" t="inlineStr"><is><t>a&amp;b&lt;c&gt;"d'</t></is></c>)"},
        {"leading space", std::string(" a"), R"(<c r="B2" t="inlineStr"><is><t xml:space="preserve"> a</t></is></c>)"},
        {"trailing line feed", std::string("a\n"),
         "<c r=\"B2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">a\n</t></is></c>"},
        {"inner tab only", std::string("a\tb"), "<c r=\"B2\" t=\"inlineStr\"><is><t>a\tb</t></is></c>"},
        {"control character at the end", std::string("a\x01"),
         R"(<c r="B2" t="inlineStr"><is><t>a_x0001_</t></is></c>)"},
        {"non-ASCII and markup", std::string("è&😀"), R"(<c r="B2" t="inlineStr"><is><t>è&amp;😀</t></is></c>)"},
        {"empty text", std::string(), ""},
        {"whole", std::int64_t{-42}, R"(<c r="B2"><v>-42</v></c>)"},
        {"largest exact whole", std::int64_t{9007199254740991}, R"(<c r="B2"><v>9007199254740991</v></c>)"},
        {"whole beyond 2^53", std::int64_t{123456789012345678},
         R"(<c r="B2" t="inlineStr"><is><t>123456789012345678</t></is></c>)"},
        {"17 significant digits", 0.30000000000000004, R"(<c r="B2"><v>0.30000000000000004</v></c>)"},
        {"subnormal", 1e-310, R"(<c r="B2"><v>1E-310</v></c>)"},
        {"largest double", 1.7976931348623157e308, R"(<c r="B2"><v>1.7976931348623157E+308</v></c>)"},
        {"negative zero", -0.0, R"(<c r="B2"><v>0</v></c>)"},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), ""},
        {"minus infinity", -inf, R"(<c r="B2" t="inlineStr"><is><t>-inf</t></is></c>)"},
        {"true", true, R"(<c r="B2" t="b"><v>1</v></c>)"},
        {"false", false, R"(<c r="B2" t="b"><v>0</v></c>)"},
        {"date", from_civil(2024, 1, 2), R"(<c r="B2" s="7"><v>45293</v></c>)"},
        {"date and time", from_civil(2024, 1, 2, 12), R"(<c r="B2" s="8"><v>45293.5</v></c>)"},
        {"time alone", from_civil(1899, 12, 30, 6), R"(<c r="B2" s="9"><v>0.25</v></c>)"},
        {"before 1 March 1900", from_civil(1900, 2, 28), R"(<c r="B2" s="7"><v>59</v></c>)"},
        {"before 1900", from_civil(1899, 12, 31),
         R"(<c r="B2" t="inlineStr"><is><t>1899-12-31 00:00:00</t></is></c>)"},
        {"not a time", DateTime{std::numeric_limits<double>::quiet_NaN()}, ""},
    };
    for (const auto& c : cases) {
        if (c.xml.empty())
            EXPECT_EQ(cell_xml(c.value), "(no row 2)") << c.what;  // a row of blanks is left out
        else
            EXPECT_EQ(cell_xml(c.value), c.xml) << c.what;
    }
}

// Texts are looked at several bytes at a time: a byte that needs encoding
// is found at every place of a text of every length around those blocks.
TEST(WorksheetXml, EncodesAnOddByteAtAnyPlaceOfAText) {
    const struct {
        const char* odd;
        const char* written;
    } odds[] = {
        {"&", "&amp;"},   {"<", "&lt;"},           {">", "&gt;"}, {"\x01", "_x0001_"}, {"\x1F", "_x001F_"},
        {"\xFF", "\xEF\xBF\xBD"}, {"_x0041_", "_x005F_x0041_"}, {"\xC3\xA8", "\xC3\xA8"},
    };
    for (const auto& odd : odds) {
        for (std::size_t length = 1; length <= 40; ++length) {
            for (std::size_t at = 0; at < length; ++at) {
                const std::string before(at, 'a'), after(length - at - 1, 'b');
                const std::string text = before + odd.odd + after;
                const std::string expected =
                    R"(<c r="B2" t="inlineStr"><is><t>)" + before + odd.written + after + "</t></is></c>";
                ASSERT_EQ(cell_xml(text), expected) << "length " << length << " at " << at;
            }
        }
    }
}

TEST(WorksheetXml, FramesTheRowsWithTheUsedRange) {
    SheetTable t;
    for (int c = 0; c < 28; ++c) t.add_column("c" + std::to_string(c));
    t.append_row();
    t.set_whole(0, 27, 1);
    t.append_row();  // all blank
    t.append_row();
    t.set_text(2, 0, "x");
    const std::string part = whole_part(t);
    EXPECT_EQ(part.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet ", 0), 0u);
    EXPECT_NE(part.find("<dimension ref=\"A1:AB4\"/>"), std::string::npos);
    EXPECT_NE(part.find("<row r=\"1\"><c r=\"A1\" s=\"6\" t=\"inlineStr\"><is><t>c0</t></is></c>"), std::string::npos);
    EXPECT_NE(part.find("<row r=\"2\"><c r=\"AB2\"><v>1</v></c></row><row r=\"4\"><c r=\"A4\""), std::string::npos);
    EXPECT_EQ(part.find("<row r=\"3\""), std::string::npos);
    EXPECT_TRUE(part.ends_with("</sheetData><autoFilter ref=\"A1:AB4\"/><pageMargins left=\"0.7\" right=\"0.7\" "
                               "top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/></worksheet>"));

    struct Case {
        std::size_t columns, rows;
        const char* dimension;
    } shapes[] = {{0, 0, "A1"}, {1, 0, "A1"}, {2, 0, "A1:B1"}, {1, 3, "A1:A4"}};
    for (const auto& s : shapes) {
        SheetTable shaped;
        for (std::size_t c = 0; c < s.columns; ++c) shaped.add_column("h");
        for (std::size_t r = 0; r < s.rows; ++r) shaped.append_row();
        const std::string shaped_part = whole_part(shaped);
        EXPECT_NE(shaped_part.find(std::string("<dimension ref=\"") + s.dimension + "\"/>"), std::string::npos)
            << s.columns << "x" << s.rows;
        // The filter covers the same range; without columns there is no
        // header to put its buttons on, and no column to give a width.
        const std::string filter = std::string("<autoFilter ref=\"") + s.dimension + "\"/>";
        EXPECT_EQ(shaped_part.find(filter) != std::string::npos, s.columns > 0) << s.columns << "x" << s.rows;
        EXPECT_EQ(shaped_part.find("<cols>") != std::string::npos, s.columns > 0) << s.columns << "x" << s.rows;
    }
}

// The sheet opens as a user wants to read a result: the header cells in
// the bold style, the pane frozen below row 1, a width for every column and
// the autofilter, each element where the schema puts it.
TEST(WorksheetXml, SetsTheSheetUpWithAFrozenBoldFilteredHeaderAndColumnWidths) {
    SheetTable t;
    t.add_column("Codice");
    t.add_column("Data");
    t.add_column("");  // an empty label stays a blank cell
    t.set_text(t.append_row(), 0, "IT-0101");
    t.set_datetime(0, 1, from_civil(2024, 1, 2, 13));
    t.set_text(0, 2, "x");
    const std::string part = whole_part(t);
    const char* in_order[] = {
        "<dimension ref=\"A1:C2\"/>",
        "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" "
        "activePane=\"bottomLeft\" state=\"frozen\"/><selection pane=\"bottomLeft\"/></sheetView></sheetViews>",
        "<sheetFormatPr defaultRowHeight=\"15\"/>",
        "<cols><col min=\"1\" max=\"1\" width=\"10.7109375\" customWidth=\"1\"/>"
        "<col min=\"2\" max=\"2\" width=\"19.7109375\" customWidth=\"1\"/>"
        "<col min=\"3\" max=\"3\" width=\"3.7109375\" customWidth=\"1\"/></cols>",
        "<sheetData><row r=\"1\"><c r=\"A1\" s=\"6\" t=\"inlineStr\"><is><t>Codice</t></is></c>"
        "<c r=\"B1\" s=\"6\" t=\"inlineStr\"><is><t>Data</t></is></c></row>",
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>IT-0101</t></is></c><c r=\"B2\" s=\"8\"><v>45293.541666666664</v></c>",
        "</sheetData><autoFilter ref=\"A1:C2\"/><pageMargins ",
    };
    std::size_t at = 0;
    for (const char* piece : in_order) {
        const std::size_t found = part.find(piece, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << piece << "\nin " << part;
        at = found + std::strlen(piece);
    }
}

// A part many chunks long comes out byte for byte the same whatever the
// reader's buffer size, again after a rewind, and counts what it gave.
TEST(WorksheetXml, GivesTheSameBytesWhateverTheReadSize) {
    SheetTable t;
    t.add_column("Codice");
    t.add_column("Descrizione");
    t.add_column("Prezzo");
    t.add_column("Data");
    for (std::size_t i = 0; i < 6000; ++i) {
        const auto r = t.append_row();
        t.set_text(r, 0, "  COD-" + std::to_string(i));
        t.set_text(r, 1, "descrizione lunga dell'articolo è & più " + std::string(i % 50, 'x'));
        t.set_decimal(r, 2, static_cast<double>(i) / 7.0);
        if (i % 3) t.set_datetime(r, 3, DateTime{45000.0 + static_cast<double>(i) / 11.0});
    }
    const std::string reference = whole_part(t);
    ASSERT_GT(reference.size(), 3u * 256 * 1024);
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4093}, std::size_t{262145}}) {
        WorksheetXml xml(t, kStyles);
        std::string out, buf(chunk, '\0');
        for (int pass = 0; pass < 2; ++pass) {
            out.clear();
            xml.rewind();
            while (const std::size_t n = xml.read(buf.data(), buf.size())) out.append(buf.data(), n);
            EXPECT_TRUE(out == reference) << "read size " << chunk << ", pass " << pass;
            EXPECT_EQ(xml.bytes_read(), reference.size());
        }
        EXPECT_EQ(xml.read(buf.data(), buf.size()), 0u) << "the part ends and stays ended";
    }
}

}  // namespace
}  // namespace brelvo
