// The worksheet and shared-strings readers scan the usual shapes of rows,
// cells and string items straight from the buffer and leave everything else
// to the token-by-token path. Each snippet here must read exactly the same
// (same cells with the same types, or the same refusal) through both paths,
// whole and fed in small pieces, so that the buffer ends anywhere inside a
// tag.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "workbook/cells/cell_text.hpp"
#include "workbook/failure.hpp"
#include "workbook/xlsx/xlsx_shared_strings.hpp"
#include "workbook/xlsx/xlsx_worksheet.hpp"

namespace brelvo {
namespace {

// A part's bytes handed out `step` at a time (0: as much as asked for),
// with the piece size varied so that the ends fall everywhere.
class PiecewiseSource final : public ByteSource {
public:
    PiecewiseSource(std::string data, std::size_t step) : data_(std::move(data)), step_(step) {}
    std::size_t read(char* dst, std::size_t n) override {
        std::size_t take = std::min(n, data_.size() - pos_);
        if (step_ != 0) take = std::min(take, 1 + (calls_++ % step_));
        std::memcpy(dst, data_.data() + pos_, take);
        pos_ += take;
        return take;
    }

private:
    std::string data_;
    std::size_t step_;
    std::size_t pos_ = 0;
    std::size_t calls_ = 0;
};

// The cells of a reading as one text: "A1=kind:text" per cell with a
// value (kinds as in CellKind), row 1 from the header; or the failure.
std::string describe(const SheetTable& table, const std::vector<CellValue>& header) {
    std::string out;
    auto cell = [&](std::size_t row, std::size_t col, const CellValue& v) {
        if (v.index() == 0) return;
        out += static_cast<char>('A' + col % 26) + std::to_string(row) + "=" + std::to_string(v.index()) + ":";
        append_cell_text(v, out);
        out += "|";
    };
    for (std::size_t c = 0; c < header.size(); ++c) cell(1, c, header[c]);
    for (std::size_t r = 0; r < table.row_count(); ++r)
        for (std::size_t c = 0; c < table.column_count(); ++c) cell(r + 2, c, table.value(r, c));
    return out + std::to_string(table.row_count()) + "x" + std::to_string(table.column_count());
}

const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

std::string worksheet(const std::string& sheet_data) {
    return std::string("<?xml version=\"1.0\"?><worksheet xmlns=\"") + kMain + "\" xmlns:x=\"" + kMain +
           "\"><sheetData>" + sheet_data + "</sheetData></worksheet>";
}

// Cell styles: 0 General, 1 a date format.
StyleFormats date_styles() {
    StyleFormats styles;
    styles.push(false, kNoFormat);
    styles.push(true, kNoFormat);
    return styles;
}

std::string read_sheet_part(const std::string& part, bool fast, std::size_t step, std::size_t* fast_cells = nullptr) {
    const StyleFormats styles = date_styles();
    TableFiller filler("Foglio1", 10'000'000);
    for (const char* text : {"uno", "due", "tre"}) filler.strings().add(text);
    WorksheetContext context{styles, false, 3, fast, fast_cells};
    PiecewiseSource source(part, step);
    try {
        read_worksheet(source, part.size(), "xl/worksheets/sheet1.xml", context, filler);
    } catch (const WorkbookError& e) {
        return std::string("failure: ") + e.what();
    }
    return describe(filler.table(), filler.header());
}

// Reads `part` through the general path and checks that the fast path,
// whole and in pieces, reads the same; returns the general reading.
std::string read_both_ways(const std::string& part) {
    const std::string general = read_sheet_part(part, false, 0);
    EXPECT_EQ(read_sheet_part(part, true, 0), general) << "fast path, whole";
    for (std::size_t step : {1, 3, 7}) {
        EXPECT_EQ(read_sheet_part(part, true, step), general) << "fast path, pieces " << step;
    }
    return general;
}

struct SheetCase {
    const char* what;
    std::string sheet_data;
    // The reading both paths must give; nullptr where agreeing is the point.
    const char* expected;
    // Cells the fast path reads itself (the others it leaves to the general one).
    std::size_t fast_cells = 0;
};

TEST(XlsxFastPath, WorksheetSnippetsReadTheSameThroughBothPaths) {
    const std::vector<SheetCase> cases = {
        {"usual shapes",
         "<row r=\"1\" spans=\"1:3\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
         "<row r=\"2\" spans=\"1:3\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\"><v>1437.03</v></c>"
         "<c r=\"C2\" s=\"1\"><v>45592</v></c><c r=\"D2\" t=\"b\"><v>1</v></c><c r=\"E2\"><v>-42</v></c></row>",
         "A1=1:uno|B1=1:due|A2=1:tre|B2=3:1437.03|C2=4:2024-10-27 00:00:00|D2=5:TRUE|E2=2:-42|1x5", 7},
        {"attributes in another order, single quotes, white space in tags",
         "<row  r='2' spans='1:2' ><c  t = 's'\n r='B2'\ts=\"0\" ><v >1</v ></c ><c s='1' r='C2'><v>1.5</v></c></row >",
         "B2=1:due|C2=4:1900-01-01 12:00:00|1x3", 2},
        {"prefixed names", "<x:row r=\"2\"><x:c r=\"A2\" x:t=\"s\"><x:v>0</x:v></x:c><x:c><x:v>7</x:v></x:c></x:row>",
         "A2=1:uno|B2=2:7|1x2", 2},
        {"missing references count on", "<row><c><v>1</v></c></row><row><c t=\"s\"><v>1</v></c><c><v>2</v></c></row>",
         "A1=2:1|A2=1:due|B2=2:2|1x2", 3},
        {"empty values and empty cells",
         "<row r=\"2\"><c r=\"A2\"><v/></c><c r=\"B2\" s=\"1\"/><c r=\"C2\"></c><c r=\"D2\"><v></v></c>"
         "<c r=\"E2\" t=\"inlineStr\"><is/></c><c r=\"F2\" t=\"inlineStr\"><is><t/></is></c><c r=\"G2\"><v>3</v></c></row>",
         "E2=1:|F2=1:|G2=2:3|1x7", 7},
        {"entities, character references and line ends",
         "<row r=\"2\"><c t=\"str\"><v>a &amp; b &#x41;&#66;</v></c><c t=\"inlineStr\"><is><t>x&lt;y&gt;</t></is></c>"
         "<c t=\"str\"><v>a\r\nb\rc</v></c><c><v> 12 </v></c></row>",
         "A2=1:a & b AB|B2=1:x<y>|C2=1:a\nb\nc|D2=2:12|1x4", 4},
        {"escapes in inline and formula texts",
         "<row r=\"2\"><c t=\"inlineStr\"><is><t>a_x000D_b_x005F_x0041_</t></is></c>"
         "<c t=\"str\"><v>_x0041_</v></c><c t=\"e\"><v>_x0041_</v></c></row>",
         "A2=1:a\rb_x0041_|B2=1:A|C2=1:_x0041_|1x3", 3},
        {"formulas are skipped",
         "<row r=\"2\"><c t=\"str\"><f>A1&amp;\"x\"</f><v>x</v></c><c><f t=\"shared\" ref=\"B2:B3\" si=\"0\"/><v>3</v></c>"
         "<c><f>SUM(A1:A2)</f></c><c t=\"b\"><f>TRUE()</f><v>0</v></c></row>",
         "A2=1:x|B2=2:3|D2=5:FALSE|1x4", 4},
        {"inline strings against stray values",
         "<row r=\"2\"><c t=\"inlineStr\"><v>stray</v><is><t>own</t></is></c><c t=\"inlineStr\"><is><t>own</t></is><v>stray</v></c>"
         "<c><v>1</v><v>2</v></c><c t=\"inlineStr\"><is><t>one</t></is><is><t>two</t></is></c>"
         "<c t=\"inlineStr\"><is> <t xml:space=\"preserve\"> pad </t> </is></c></row>",
         "A2=1:own|B2=1:own|C2=2:1|D2=1:two|E2=1: pad |1x5", 5},
        {"rich and phonetic inline strings",
         "<row r=\"2\"><c t=\"inlineStr\"><is><r><t>a</t></r><r><rPr><b/></rPr><t>b</t></r><rPh sb=\"0\" eb=\"1\"><t>z</t></rPh></is></c></row>",
         "A2=1:ab|1x1"},
        {"comments, CDATA and processing instructions",
         "<!-- before --><row r=\"2\"><?pi x?><c><!-- c --><v>1</v></c><c><v><![CDATA[7]]></v></c>"
         "<c t=\"str\"><v>a<!-- split -->b</v></c></row>",
         "A2=2:1|B2=2:7|C2=1:ab|1x3"},
        {"unknown elements around and inside cells",
         "<foo><row r=\"2\"><c><v>1</v></c></row></foo><row r=\"3\"><c><extLst><ext uri=\"u\"/></extLst><v>4</v></c>"
         "<c><is><t>n</t></is></c><c><v><b>5</b>6</v></c></row>",
         nullptr, 2},
        {"character data between rows and cells", "\n  <row r=\"2\"> <c><v>1</v></c> junk &amp; <c><v>2</v></c>\n</row> x ",
         "A2=2:1|B2=2:2|1x2", 2},
        {"self-closed and nested rows",
         "<row r=\"2\"/><row r=\"3\"><row r=\"5\"><c><v>1</v></c></row><c><v>2</v></c></row><row><c><v>3</v></c></row>",
         nullptr, 3},
        {"repeated attributes, markup in values, lower-case references",
         "<row r=\"2\"><c r=\"A2\" r=\"C2\" t=\"s\" t=\"n\"><v>1</v></c><c r=\"b2\" foo=\"a>b\" bar='\"'><v>2</v></c></row>",
         nullptr, 2},
        {"a cell outside any row", "<c r=\"B3\"><v>1</v></c><c><v>2</v></c>", nullptr, 2},
        {"rows with the attributes writers give them",
         "<row r=\"2\" spans=\"1:2\" x14ac:dyDescent=\"0.25\"><c r=\"A2\"><v>1</v></c></row><row r=\"3\" x:r=\"9\"/>"
         "<row spans=\"1:1\" r=\"4\"><c><v>2</v></c></row><row x:r=\"6\" r=\"5\"><c><v>3</v></c></row>",
         "A2=2:1|A4=2:2|A6=2:3|5x1", 3},
        {"references with and without their rows' digits",
         "<row r=\"2\"><c r=\"b2\"><v>1</v></c><c r=\"D3\"><v>2</v></c><c r=\"E22\"><v>3</v></c></row>"
         "<row r=\"03\"><c r=\"A03\"><v>4</v></c><c r=\"C3\"><v>5</v></c></row><row r=\" 4\"><c r=\"A4\"><v>6</v></c></row>"
         "<row r=\"00000009\"><c r=\"B00000009\"><v>7</v></c><c r=\"C09\"><v>8</v></c></row>",
         "B2=2:1|D2=2:2|E2=2:3|A3=2:4|C3=2:5|A4=2:6|B9=2:7|C9=2:8|8x5", 8},
        {"shared index with spaces, booleans as words, ISO dates and unknown types",
         "<row r=\"2\"><c t=\"s\"><v> 2 </v></c><c t=\"b\"><v>true</v></c><c t=\"b\"><v>maybe</v></c>"
         "<c t=\"d\"><v>2024-02-29T10:00:00</v></c><c t=\"zz\"><v>2.5</v></c><c t=\"zz\"><v>word</v></c><c><v>1e3x</v></c></row>",
         nullptr, 7},
        // Damaged parts: both paths must refuse them with the same message.
        {"end tag of another element", "<row><c><v>1</v></x></row>", nullptr},
        {"end tag of a row that is not open", "<row><c><v>1</v></c></row></row>", nullptr, 1},
        {"a bad cell reference", "<row><c r=\"1A\"><v>1</v></c></row>", nullptr},
        {"a reference with its row's digits and more", "<row r=\"2\"><c r=\"A2x\"><v>1</v></c></row>", nullptr},
        {"a column beyond the last", "<row r=\"2\"><c r=\"XFE2\"><v>1</v></c></row>", nullptr},
        {"row zero", "<row r=\"0\"><c><v>1</v></c></row>", nullptr},
        {"a row number with an entity", "<row r=\"&#50;\"><c><v>1</v></c></row>", nullptr},
        {"an unterminated attribute", "<row><c r=\"A2><v>1</v></c></row>", nullptr},
        {"an attribute without a value", "<row><c r><v>1</v></c></row>", nullptr},
        {"a shared index beyond the strings", "<row r=\"2\"><c t=\"s\"><v>3</v></c></row>", nullptr},
        {"a shared index that is no number", "<row r=\"2\"><c t=\"s\"><v>x</v></c></row>", nullptr},
        {"an unknown entity", "<row r=\"2\"><c t=\"str\"><v>a &bogus; b</v></c></row>", nullptr},
        {"an unterminated reference", "<row r=\"2\"><c t=\"str\"><v>a &amp b</v></c></row>", nullptr},
        {"a part that ends inside a cell", "<row r=\"2\"><c t=\"s\"><v>1</v>", nullptr},
    };
    for (const SheetCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string part = worksheet(c.sheet_data);
        if (std::string(c.what) == "a part that ends inside a cell") part = part.substr(0, part.find("</sheetData>"));
        const std::string general = read_both_ways(part);
        if (c.expected != nullptr) {
            EXPECT_EQ(general, c.expected);
        }
        std::size_t fast_cells = 0;
        read_sheet_part(part, true, 0, &fast_cells);
        EXPECT_EQ(fast_cells, c.fast_cells);
    }
}

TEST(XlsxFastPath, DamagedSnippetsAreRefusedNotRead) {
    // A sample of the damaged cases above, to be sure they are refusals and
    // not two equal readings of the wrong thing.
    for (const char* sheet_data : {"<row><c><v>1</v></x></row>", "<row r=\"0\"><c><v>1</v></c></row>",
                                   "<row r=\"2\"><c t=\"s\"><v>3</v></c></row>"}) {
        EXPECT_EQ(read_sheet_part(worksheet(sheet_data), true, 0).rfind("failure: Il file è danneggiato", 0), 0u)
            << sheet_data;
    }
}

// Rows long enough that elements straddle every buffer refill, with the
// odd shapes mixed in, and one cell longer than any fast-path element.
TEST(XlsxFastPath, LargePartReadsTheSameAcrossBufferRefills) {
    std::string data;
    for (int r = 2; r < 12'000; ++r) {
        const std::string n = std::to_string(r);
        data += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + std::to_string(r % 3) + "</v></c><c r=\"B" +
                n + "\"><v>" + n + ".25</v></c>";
        if (r % 7 == 0) data += "<c r=\"C" + n + "\" t=\"inlineStr\"><is><r><t>a</t></r><r><t>" + n + "</t></r></is></c>";
        if (r % 11 == 0) data += "<c r=\"D" + n + "\" t=\"str\"><v>x &amp; " + n + "</v></c>";
        if (r % 13 == 0) data += "<c r=\"E" + n + "\"><v><![CDATA[" + n + "]]></v></c>";
        if (r == 5000) data += "<c r=\"F" + n + "\" t=\"inlineStr\"><is><t>" + std::string(300'000, 'L') + "</t></is></c>";
        data += "</row>";
    }
    const std::string part = worksheet(data);
    ASSERT_GT(part.size(), std::size_t{1} << 20);
    const std::string general = read_sheet_part(part, false, 0);
    std::size_t fast_cells = 0;
    EXPECT_EQ(read_sheet_part(part, true, 0, &fast_cells), general);
    EXPECT_GT(fast_cells, std::size_t{20'000});
    EXPECT_EQ(read_sheet_part(part, true, 4093), general);
    EXPECT_NE(general.find("F5000=1:" + std::string(300'000, 'L') + "|"), std::string::npos);
    EXPECT_NE(general.find("A11999=1:tre|B11999=3:11999.25|"), std::string::npos);
}

std::string read_strings_part(const std::string& items, bool fast, std::size_t step, std::size_t* fast_items = nullptr) {
    const std::string part = std::string("<?xml version=\"1.0\"?><sst xmlns=\"") + kMain + "\" xmlns:x=\"" + kMain +
                             "\" count=\"9\">" + items + "</sst>";
    StringPool pool;
    PiecewiseSource source(part, step);
    std::string out;
    try {
        const std::size_t n = read_shared_strings(source, part.size(), "xl/sharedStrings.xml", pool, fast, fast_items);
        out = std::to_string(n) + ":";
    } catch (const WorkbookError& e) {
        return std::string("failure: ") + e.what();
    }
    for (std::size_t i = 0; i < pool.size(); ++i) out += "[" + std::string(pool.get(static_cast<StringPool::Id>(i))) + "]";
    return out;
}

struct StringsCase {
    std::string items;
    const char* expected;  // nullptr where agreeing is the point
    std::size_t fast_items;
};

TEST(XlsxFastPath, SharedStringItemsReadTheSameThroughBothPaths) {
    const std::vector<StringsCase> cases = {
        {"<si><t>a</t></si><si><t xml:space=\"preserve\"> b </t></si><x:si><x:t>p</x:t></x:si>", "3:[a][ b ][p]", 3},
        {"<si><t/></si><si/><si> <t>w</t> </si><si><t>x</t>tail</si>", "4:[][][w][x]", 3},
        {"<si><t>a&amp;b&#10;&#x263A;</t></si><si><t>c\r\nd</t></si>", "2:[a&b\n\xE2\x98\xBA][c\nd]", 2},
        {"<si><t>_x0041__x005F_x0042_</t></si>", "1:[A_x0042_]", 1},
        {"<si><r><t>a</t></r><r><rPr><b/></rPr><t>b</t></r><rPh><t>z</t></rPh></si><si><t>a</t><t>b</t></si>",
         "2:[ab][ab]", 0},
        {"<si><!-- c --><t>a</t></si><si><t><![CDATA[<x>]]></t></si><si><t>a<!-- c -->b</t></si>", "3:[a][<x>][ab]", 0},
        {"<foo><si><t>in</t></si></foo> text <si>\n<t>n</t>\n</si>", "2:[in][n]", 2},
        {"<si><t>a</si>", nullptr, 0},
        {"<si><t>a&bad;</t></si>", nullptr, 0},
        {"<si><t>a</t></si></si>", nullptr, 1},
        // Longer than what the fast path waits for: left to the general path.
        {"<si><t>" + std::string(300'000, 'L') + "</t></si><si><t>after</t></si>", nullptr, 1},
    };
    for (const StringsCase& c : cases) {
        SCOPED_TRACE(c.items.substr(0, 80));
        const std::string general = read_strings_part(c.items, false, 0);
        std::size_t fast_items = 0;
        EXPECT_EQ(read_strings_part(c.items, true, 0, &fast_items), general);
        EXPECT_EQ(fast_items, c.fast_items);
        // Pieces of one byte cost a rescan per byte: only for the short ones.
        if (c.items.size() < 1000) {
            for (std::size_t step : {1, 5}) {
                EXPECT_EQ(read_strings_part(c.items, true, step), general) << "pieces " << step;
            }
        }
        if (c.expected != nullptr) {
            EXPECT_EQ(general, c.expected);
        }
    }
    EXPECT_EQ(read_strings_part("<si><t>a</si>", true, 0).rfind("failure: Il file è danneggiato", 0), 0u);
}

}  // namespace
}  // namespace brelvo
