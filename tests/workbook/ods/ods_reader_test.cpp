// The OpenDocument spreadsheet reader: the value of every cell type, the
// text of paragraphs and their inline elements, repeated rows and columns
// (which must never cost what they count), the sheet limits, and the
// packages it reads or refuses. Each case is a crafted content part; the
// LibreOffice-written twin of an .xlsx shows what a real writer produces.

#include "workbook/ods/ods_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>

#include "drivers/same_number_formats.hpp"
#include "support/crafted_ods.hpp"
#include "support/failure_of.hpp"
#include "support/scratch_dir.hpp"
#include "workbook/cells/cell_text.hpp"
#include "workbook/failure.hpp"
#include "workbook/ods/ods_content.hpp"
#include "workbook/package/zip_package.hpp"
#include "workbook/read_messages.hpp"
#include "workbook/workbook_reader.hpp"

namespace brelvo {
namespace {

using testing::failure_of;

namespace fs = std::filesystem;
using namespace testing;

// Reads the sheet through the fast path and the general one, which must
// give the same table or the same refusal.
SheetTable read_bytes_sheet(const std::string& bytes, const std::string& sheet, std::size_t max_cells = kMaxTableCells) {
    const ZipPackage package = ZipPackage::open_memory(bytes.data(), bytes.size());
    std::string general_failure;
    SheetTable general;
    try {
        general = read_ods_sheet(package, sheet, max_cells, false);
    } catch (const WorkbookError& e) {
        general_failure = e.what();
    }
    try {
        SheetTable fast = read_ods_sheet(package, sheet, max_cells, true);
        EXPECT_EQ(general_failure, "");
        EXPECT_TRUE(fast == general) << "the two paths read different tables";
        EXPECT_TRUE(fuzz::same_number_formats(fast, general)) << "the two paths read different formats";
        return fast;
    } catch (const WorkbookError& e) {
        EXPECT_EQ(general_failure, e.what());
        throw;
    }
}

std::vector<std::string> list_bytes(const std::string& bytes) {
    const ZipPackage package = ZipPackage::open_memory(bytes.data(), bytes.size());
    return list_ods_sheets(package);
}

// A sheet "S" with the header "H" and `cell` below it.
CellValue value_below_header(const std::string& cell) {
    const std::string bytes = crafted_ods(ods_table("S", ods_row(ods_text_cell("H")) + ods_row(cell)));
    const SheetTable t = read_bytes_sheet(bytes, "S");
    EXPECT_EQ(t.column_count(), 1u) << cell;
    if (t.row_count() != 1 || t.column_count() != 1) {
        ADD_FAILURE() << "table " << t.row_count() << "x" << t.column_count() << " for " << cell;
        return Empty{};
    }
    return t.value(0, 0);
}

std::string cell(const std::string& attributes, const std::string& content = "") {
    return "<table:table-cell " + attributes + ">" + content + "</table:table-cell>";
}

TEST(OdsReader, EveryValueTypeGivesTheValueTheXlsxReaderWould) {
    const DateTime day = from_civil(2024, 1, 31);
    const struct {
        const char* what;
        std::string xml;
        CellValue expected;
    } cases[] = {
        {"whole float", cell(R"(office:value-type="float" office:value="42")", "<text:p>42,00</text:p>"), std::int64_t{42}},
        {"negative whole in exponent form", cell(R"(office:value-type="float" office:value="-1E3")"), std::int64_t{-1000}},
        {"decimal float", cell(R"(office:value-type="float" office:value="12.5")"), 12.5},
        {"2^53 is no longer exact", cell(R"(office:value-type="float" office:value="9007199254740992")"), 9007199254740992.0},
        {"percentage is its fraction", cell(R"(office:value-type="percentage" office:value="0.25")", "<text:p>25%</text:p>"), 0.25},
        {"currency is its amount", cell(R"(office:value-type="currency" office:currency="EUR" office:value="1234.5")"), 1234.5},
        {"date", cell(R"(office:value-type="date" office:date-value="2024-01-31")", "<text:p>31/01/24</text:p>"), day},
        {"date before the 1900 leap day", cell(R"(office:value-type="date" office:date-value="1900-02-28")"), from_civil(1900, 2, 28)},
        {"date-time", cell(R"(office:value-type="date" office:date-value="2024-01-31T10:20:30.5")"),
         from_civil(2024, 1, 31, 10, 20, 30.5)},
        {"time of day", cell(R"(office:value-type="time" office:time-value="PT10H10M10S")", "<text:p>10:10:10</text:p>"),
         DateTime{(10 * 3600 + 10 * 60 + 10) / 86400.0}},
        {"time of day with microseconds", cell(R"(office:value-type="time" office:time-value="PT10H10M10.123456S")"),
         DateTime{(10 * 3600 + 10 * 60 + 10.123456) / 86400.0}},
        // The serial 1.5 of a 36-hour duration reads as the .xlsx reader reads it.
        {"duration beyond a day", cell(R"(office:value-type="time" office:time-value="PT36H00M00S")"),
         from_civil(1900, 1, 1, 12)},
        {"boolean true", cell(R"(office:value-type="boolean" office:boolean-value="true")", "<text:p>VERO</text:p>"), true},
        {"boolean false", cell(R"(office:value-type="boolean" office:boolean-value="false")"), false},
        // LibreOffice keeps a formula's boolean result as 1 or 0 shown as its name.
        {"formula's boolean result", cell(R"x(table:formula="of:=TRUE()" office:value-type="float" office:value="1")x", "<text:p>TRUE</text:p>"), true},
        {"formula's boolean result in Italian", cell(R"(table:formula="of:=[.A1]&gt;[.A2]" office:value-type="float" office:value="0")", "<text:p>FALSO</text:p>"),
         false},
        {"formula's 1 shown as a number", cell(R"(table:formula="of:=2-1" office:value-type="float" office:value="1")", "<text:p>1</text:p>"),
         std::int64_t{1}},
        {"formula's 1 shown as the other name", cell(R"(table:formula="of:=1" office:value-type="float" office:value="1")", "<text:p>FALSE</text:p>"),
         std::int64_t{1}},
        {"a typed 1 shown as TRUE without a formula", cell(R"(office:value-type="float" office:value="1")", "<text:p>TRUE</text:p>"),
         std::int64_t{1}},
        {"string from its paragraph", ods_text_cell("abc"), std::string("abc")},
        {"string value over the shown text",
         cell(R"(table:formula="of:=&quot;a&quot;&amp;&quot;b&quot;" office:value-type="string" office:string-value="ab &amp; c")",
              "<text:p>shown</text:p>"),
         std::string("ab & c")},
        {"formula's cached number", cell(R"(table:formula="of:=1+1" office:value-type="float" office:value="2")"), std::int64_t{2}},
        {"error: its name, as the .xlsx reader reads an error",
         cell(R"(table:formula="of:=1/0" office:value-type="string" office:string-value="" calcext:value-type="error")",
              "<text:p>#DIV/0!</text:p>"),
         std::string("#DIV/0!")},
        {"no value type: the text shown", cell("", "<text:p>just text</text:p>"), std::string("just text")},
        {"string typed but empty stays a text", cell(R"(office:value-type="string")", "<text:p/>"), std::string()},
        // A value the file does not spell as its type is kept as the text it shows.
        {"float without its value", cell(R"(office:value-type="float")", "<text:p>n/d</text:p>"), std::string("n/d")},
        {"float with a comma", cell(R"(office:value-type="float" office:value="1,5")", "<text:p>1,5</text:p>"), std::string("1,5")},
        {"date out of the calendar", cell(R"(office:value-type="date" office:date-value="2024-13-01")", "<text:p>?</text:p>"),
         std::string("?")},
        {"unknown value type", cell(R"(office:value-type="complex")", "<text:p>1+2i</text:p>"), std::string("1+2i")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CellValue got = value_below_header(c.xml);
        EXPECT_EQ(got, c.expected) << cell_text(got) << " for " << c.xml;
    }
}

// A duration is the serial number of days after the sheet's null date,
// read as the .xlsx reader reads that serial in the date system it means:
// LibreOffice writes 1904-01-01 for a workbook of the 1904 system. A time
// under a day stays a time of day whatever the null date.
TEST(OdsReader, DurationsCountFromTheNullDateOfTheSpreadsheet) {
    const auto read_with = [](const std::string& settings) {
        std::string content = ods_content(ods_table(
            "S", ods_row(ods_text_cell("H") + ods_text_cell("K")) +
                     ods_row(cell(R"(office:value-type="time" office:time-value="PT36H")") +
                             cell(R"(office:value-type="time" office:time-value="PT6H")"))));
        const std::string plain = R"(<table:calculation-settings table:automatic-find-labels="false"/>)";
        content.replace(content.find(plain), plain.size(), settings);
        const SheetTable t = read_bytes_sheet(crafted_ods(OdsPackage{content}), "S");
        EXPECT_EQ(t.value(0, 1), CellValue(from_civil(1899, 12, 30, 6))) << settings;
        return cell_text(t.value(0, 0));
    };
    EXPECT_EQ(read_with(""), "1900-01-01 12:00:00");
    EXPECT_EQ(read_with(R"(<table:calculation-settings><table:null-date table:date-value="1899-12-30"/></table:calculation-settings>)"),
              "1900-01-01 12:00:00");
    EXPECT_EQ(read_with(R"(<table:calculation-settings><table:null-date table:date-value="1904-01-01"/></table:calculation-settings>)"),
              "1904-01-02 12:00:00");
    EXPECT_EQ(read_with(R"(<table:calculation-settings><table:null-date table:date-value="1900-01-01"/></table:calculation-settings>)"),
              "1900-01-02 12:00:00");
}

TEST(OdsReader, CellsWithoutValueAreEmptyAndDoNotWidenTheTable) {
    const std::string rows = ods_row(ods_text_cell("A") + ods_text_cell("B")) +
                             ods_row(cell(R"(office:value-type="void")") + cell("", "<text:p/>") +
                                     cell("table:number-columns-repeated=\"1000\"") + "<table:table-cell/>") +
                             ods_row(ods_float_cell("1"));
    const SheetTable t = read_bytes_sheet(crafted_ods(ods_table("S", rows)), "S");
    ASSERT_EQ(t.column_count(), 2u);
    ASSERT_EQ(t.row_count(), 2u);
    EXPECT_EQ(t.value(0, 0), CellValue(Empty{}));
    EXPECT_EQ(t.value(0, 1), CellValue(Empty{}));
    EXPECT_EQ(t.value(1, 0), CellValue(std::int64_t{1}));
}

TEST(OdsReader, ParagraphsAndInlineElementsMakeTheCellText) {
    const struct {
        const char* what;
        std::string content;
        std::string expected;
    } cases[] = {
        {"paragraphs joined by line feeds", "<text:p>riga 1</text:p><text:p>riga 2</text:p>", "riga 1\nriga 2"},
        {"an empty paragraph still counts", "<text:p/><text:p>b</text:p>", "\nb"},
        {"heading paragraph", "<text:h>titolo</text:h>", "titolo"},
        {"list items are paragraphs",
         "<text:p>voci:</text:p><text:list><text:list-item><text:p>uno</text:p></text:list-item>"
         "<text:list-item><text:p>due</text:p><text:list><text:list-item><text:p>due.1</text:p></text:list-item></text:list>"
         "</text:list-item></text:list>",
         "voci:\nuno\ndue\ndue.1"},
        {"text:s is one space", "<text:p><text:s/>IT-042 b</text:p>", " IT-042 b"},
        {"text:s with its count", "<text:p>Value <text:s text:c=\"2\"/>With 3 spaces</text:p>", "Value   With 3 spaces"},
        {"tab and line break", "<text:p>a<text:tab/>b<text:line-break/>c</text:p>", "a\tb\nc"},
        {"span and link text", "<text:p>a <text:span text:style-name=\"T1\">bold <text:a xlink:href=\"x\">link</text:a></text:span>!</text:p>",
         "a bold link!"},
        {"annotation is not the text",
         "<office:annotation><dc:creator>M</dc:creator><text:p>nota</text:p></office:annotation><text:p>cell a.1</text:p>",
         "cell a.1"},
        {"annotation inside the paragraph", "<text:p>a<office:annotation><text:p>nota</text:p></office:annotation>b</text:p>", "ab"},
        {"shape in the paragraph", "<text:p>a<draw:frame><draw:text-box><text:p>box</text:p></draw:text-box></draw:frame>b</text:p>",
         "ab"},
        {"shape beside the paragraphs", "<draw:frame><draw:text-box><text:p>box</text:p></draw:text-box></draw:frame><text:p>x</text:p>",
         "x"},
        {"white space kept as written", "<text:p>  a   b  </text:p>", "  a   b  "},
        {"entities and references", "<text:p>&lt;&amp;&gt; &#8364; &#x263A;</text:p>", "<&> \xE2\x82\xAC \xE2\x98\xBA"},
        {"CDATA", "<text:p><![CDATA[<raw>]]></text:p>", "<raw>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(value_below_header(cell(R"(office:value-type="string")", c.content)), CellValue(c.expected));
    }
}

// LibreOffice writes the rows below the last one as one repeated row (and
// each row's unused columns as one repeated cell) up to the sheet's last
// row and column: reading them must cost nothing and add nothing.
TEST(OdsReader, TrailingRepeatedEmptyRowsAndColumnsCostNothing) {
    const std::string rows = ods_row(ods_text_cell("A") + "<table:table-cell table:number-columns-repeated=\"16383\"/>") +
                             ods_row(ods_float_cell("1") + "<table:table-cell table:number-columns-repeated=\"16383\"/>") +
                             ods_row("<table:table-cell table:number-columns-repeated=\"16384\"/>", 1048574);
    const auto start = std::chrono::steady_clock::now();
    const SheetTable t = read_bytes_sheet(crafted_ods(ods_table("S", rows)), "S");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(t.column_count(), 1u);
    EXPECT_EQ(t.row_count(), 1u);
    EXPECT_LT(t.memory_bytes(), 4096u);
}

TEST(OdsReader, RepeatedValuesFillTheirRowsAndColumns) {
    const std::string rows =
        ods_row("<table:table-cell table:number-columns-repeated=\"2\" office:value-type=\"string\"><text:p>A</text:p></table:table-cell>" +
                ods_text_cell("B")) +
        ods_row(ods_float_cell("7") + "<table:table-cell/>" + ods_text_cell("x"), 3) +
        ods_row("<table:table-cell/>", 2) +
        ods_row("<table:table-cell table:number-columns-repeated=\"2\"/>" + ods_text_cell("last"));
    const SheetTable t = read_bytes_sheet(crafted_ods(ods_table("S", rows)), "S");
    EXPECT_EQ(t.labels(), (std::vector<std::string>{"A", "A (2)", "B"}));
    ASSERT_EQ(t.row_count(), 6u);
    for (std::size_t r = 0; r < 3; ++r) {
        EXPECT_EQ(t.value(r, 0), CellValue(std::int64_t{7})) << r;
        EXPECT_EQ(t.value(r, 1), CellValue(Empty{})) << r;
        EXPECT_EQ(t.value(r, 2), CellValue(std::string("x"))) << r;
    }
    for (std::size_t r = 3; r < 5; ++r) EXPECT_EQ(t.value(r, 0), CellValue(Empty{})) << r;
    EXPECT_EQ(t.value(5, 2), CellValue(std::string("last")));
    // A repeated text is stored once.
    EXPECT_EQ(t.strings().get(static_cast<StringPool::Id>(0)), "A");
    EXPECT_LE(t.strings().size(), 4u);
}

// A repeated header row is the header once and data rows below it; rows in
// row groups and header rows are rows of the sheet; a covered cell (hidden
// under a merged one) keeps its value, as a cell under a merge does in an
// .xlsx; columns, shapes and forms are not rows.
TEST(OdsReader, HeaderRowRepeatsGroupsAndCoveredCells) {
    const std::string rows =
        "<table:table-header-columns><table:table-column/></table:table-header-columns><office:forms/>"
        "<table:shapes><draw:frame><draw:text-box><text:p>no</text:p></draw:text-box></draw:frame></table:shapes>" +
        ods_row(ods_text_cell("H") + ods_text_cell("K"), 2) +
        "<table:table-header-rows>" + ods_row(ods_text_cell("in header rows")) + "</table:table-header-rows>" +
        "<table:table-row-group><table:table-row-group>" + ods_row(ods_text_cell("nested group")) +
        "</table:table-row-group></table:table-row-group>" +
        ods_row("<table:table-cell table:number-rows-spanned=\"2\" office:value-type=\"string\"><text:p>merged</text:p></table:table-cell>") +
        ods_row("<table:covered-table-cell office:value-type=\"string\"><text:p>hidden</text:p></table:covered-table-cell>" +
                ods_text_cell("beside"));
    const SheetTable t = read_bytes_sheet(crafted_ods(ods_table("S", rows)), "S");
    EXPECT_EQ(t.labels(), (std::vector<std::string>{"H", "K"}));
    ASSERT_EQ(t.row_count(), 5u);
    EXPECT_EQ(t.value(0, 0), CellValue(std::string("H")));
    EXPECT_EQ(t.value(0, 1), CellValue(std::string("K")));
    EXPECT_EQ(t.value(1, 0), CellValue(std::string("in header rows")));
    EXPECT_EQ(t.value(2, 0), CellValue(std::string("nested group")));
    EXPECT_EQ(t.value(3, 0), CellValue(std::string("merged")));
    EXPECT_EQ(t.value(4, 0), CellValue(std::string("hidden")));
    EXPECT_EQ(t.value(4, 1), CellValue(std::string("beside")));
}

TEST(OdsReader, HeaderLabelsFollowTheSharedRule) {
    const std::string rows = ods_row("<table:table-cell/>" + ods_float_cell("42") + ods_text_cell("X") + ods_text_cell("X") +
                                     cell(R"(office:value-type="date" office:date-value="2024-01-31")")) +
                             ods_row("<table:table-cell table:number-columns-repeated=\"5\"/>" + ods_text_cell("far"));
    const SheetTable t = read_bytes_sheet(crafted_ods(ods_table("S", rows)), "S");
    EXPECT_EQ(t.labels(), (std::vector<std::string>{"Colonna A", "42", "X", "X (2)", "2024-01-31 00:00:00", "Colonna F"}));
}

TEST(OdsReader, EmptySheetsAndHeaderOnlySheets) {
    const std::string bytes = crafted_ods(ods_table("Vuoto", "") + ods_table("Righe vuote", ods_row("<table:table-cell/>", 1048576)) +
                                          ods_table("Intestazione", ods_row(ods_text_cell("A") + ods_text_cell("B"))));
    EXPECT_EQ(list_bytes(bytes), (std::vector<std::string>{"Vuoto", "Righe vuote", "Intestazione"}));
    for (const char* empty : {"Vuoto", "Righe vuote"}) {
        const SheetTable t = read_bytes_sheet(bytes, empty);
        EXPECT_EQ(t.column_count(), 0u) << empty;
        EXPECT_EQ(t.row_count(), 0u) << empty;
    }
    const SheetTable header = read_bytes_sheet(bytes, "Intestazione");
    EXPECT_EQ(header.labels(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(header.row_count(), 0u);
}

TEST(OdsReader, SheetsAreFoundByExactNameInDocumentOrder) {
    const std::string bytes = crafted_ods(ods_table("Primo &amp; &quot;unico&quot;", ods_row(ods_text_cell("1"))) +
                                          ods_table(" spazio ", ods_row(ods_text_cell("2"))) +
                                          ods_table("Primo &amp; &quot;unico&quot;", ods_row(ods_text_cell("3"))));
    EXPECT_EQ(list_bytes(bytes), (std::vector<std::string>{"Primo & \"unico\"", " spazio ", "Primo & \"unico\""}));
    EXPECT_EQ(read_bytes_sheet(bytes, " spazio ").labels(), std::vector<std::string>{"2"});
    EXPECT_EQ(read_bytes_sheet(bytes, "Primo & \"unico\"").labels(), std::vector<std::string>{"1"});
    EXPECT_EQ(failure_of([&] { read_bytes_sheet(bytes, "spazio"); }), sheet_not_found_message("spazio"));
}

// Repeated values are bounded before anything is stored: by the last row
// and column of a worksheet, then by the cells a table may claim. The
// corpus's crafted file (a billion rows of a billion cells) is this case.
TEST(OdsReader, RepeatsBeyondTheSheetLimitsOrTheCellBoundAreRefused) {
    const auto beyond = [](const std::string& rows) {
        return failure_of([&] { read_bytes_sheet(crafted_ods(ods_table("S", rows)), "S"); });
    };
    const std::string limits = "Il foglio \"S\" ha valori oltre l'ultima riga (1048576) o l'ultima colonna (16384)";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(beyond(ods_row(ods_text_cell("X") + "<table:table-cell table:number-columns-repeated=\"999999999\" "
                                                  "office:value-type=\"string\"><text:p>X</text:p></table:table-cell>",
                             999999999))
                  .find(limits),
              std::string::npos);
    EXPECT_NE(beyond(ods_row("<table:table-cell table:number-columns-repeated=\"16384\"/>" + ods_text_cell("X"))).find(limits),
              std::string::npos);
    EXPECT_NE(beyond(ods_row(ods_text_cell("H")) + ods_row("<table:table-cell/>", 1048575) + ods_row(ods_text_cell("X")))
                  .find(limits),
              std::string::npos);
    EXPECT_NE(beyond(ods_row(ods_text_cell("H")) + ods_row(ods_text_cell("X"), 1048576)).find(limits), std::string::npos);
    // The last row and the last column themselves are fine.
    EXPECT_EQ(beyond(ods_row(ods_text_cell("H")) + ods_row("<table:table-cell/>", 1048574) + ods_row(ods_text_cell("X"))), "");
    EXPECT_EQ(beyond(ods_row("<table:table-cell table:number-columns-repeated=\"16383\"/>" + ods_text_cell("X"))), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    const std::string bytes = crafted_ods(ods_table("S", ods_row(ods_text_cell("H")) + ods_row(ods_text_cell("X") + ods_text_cell("Y"), 600)));
    EXPECT_EQ(failure_of([&] { read_bytes_sheet(bytes, "S", 1000); }), sheet_too_big_message("S", 1000));
    EXPECT_EQ(read_bytes_sheet(bytes, "S", 1200).row_count(), 600u);
}

TEST(OdsReader, BadRepeatCountsAndRunawaySpacesAreRefused) {
    const std::string damaged = "Il file è danneggiato: il contenuto XML della parte \"content.xml\" non è valido.";
    for (const char* count : {"0", "", "-1", "2x"}) {
        SCOPED_TRACE(count);
        const std::string rows = "<table:table-row table:number-rows-repeated=\"" + std::string(count) + "\">" +
                                 ods_text_cell("a") + "</table:table-row>";
        EXPECT_EQ(failure_of([&] { read_bytes_sheet(crafted_ods(ods_table("S", rows)), "S"); }), damaged);
        const std::string cells = ods_row("<table:table-cell table:number-columns-repeated=\"" + std::string(count) + "\"/>");
        EXPECT_EQ(failure_of([&] { read_bytes_sheet(crafted_ods(ods_table("S", cells)), "S"); }), damaged);
    }
    // 32,767 spaces (a cell's most characters) are read; one more, or a
    // sheet of cells each just under it, is a file no spreadsheet wrote.
    EXPECT_EQ(value_below_header(ods_text_cell("<text:s text:c=\"32767\"/>")), CellValue(std::string(32767, ' ')));
    const std::string too_long = "Il file è danneggiato: una cella del foglio \"S\" ripete più spazi";
    EXPECT_NE(failure_of([&] {
                  read_bytes_sheet(crafted_ods(ods_table("S", ods_row(ods_text_cell("<text:s text:c=\"99999999999999999999\"/>")))), "S");
              }).find(too_long),
              std::string::npos);
    EXPECT_NE(failure_of([&] {
                  read_bytes_sheet(crafted_ods(ods_table("S", ods_row(ods_text_cell("<text:s text:c=\"20000\"/><text:s text:c=\"20000\"/>")))), "S");
              }).find(too_long),
              std::string::npos);
    std::string many;
    for (int i = 0; i < 2100; ++i) many += ods_text_cell("<text:s text:c=\"32000\"/>");
    EXPECT_NE(failure_of([&] { read_bytes_sheet(crafted_ods(ods_table("S", ods_row(many))), "S"); }).find(too_long),
              std::string::npos);
}

TEST(OdsReader, PackagesAreReadOrRefusedByWhatTheySayTheyAre) {
    const std::string content = ods_content(ods_table("S", ods_row(ods_text_cell("A"))));
    OdsPackage no_mimetype{content};
    no_mimetype.mimetype = "";
    EXPECT_EQ(list_bytes(crafted_ods(no_mimetype)), std::vector<std::string>{"S"});
    OdsPackage tmpl{content, "application/vnd.oasis.opendocument.spreadsheet-template"};
    EXPECT_EQ(list_bytes(crafted_ods(tmpl)), std::vector<std::string>{"S"});

    OdsPackage text{content, "application/vnd.oasis.opendocument.text"};
    EXPECT_NE(failure_of([&] { list_bytes(crafted_ods(text)); }).find("non un foglio di calcolo"), std::string::npos);
    OdsPackage encrypted{content};
    encrypted.encrypted = true;
    EXPECT_EQ(failure_of([&] { list_bytes(crafted_ods(encrypted)); }), password_protected_message());
    EXPECT_EQ(failure_of([&] { read_bytes_sheet(crafted_ods(encrypted), "S"); }), password_protected_message());

    const std::string no_content = fuzz::stored_zip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}});
    EXPECT_NE(failure_of([&] { list_bytes(no_content); }).find("manca la parte \"content.xml\""), std::string::npos);

    // A damaged content part is refused as damaged, whether the damage is
    // seen by the XML or only by the checksum once the sheet has been read.
    for (Damage damage : {Damage::WrongCrc, Damage::WrongSize, Damage::Truncated}) {
        OdsPackage d{content};
        d.content_damage = damage;
        EXPECT_NE(failure_of([&] { read_bytes_sheet(crafted_ods(d), "S"); }).find("danneggiat"), std::string::npos)
            << static_cast<int>(damage);
    }
    const std::string cut = ods_content(ods_table("S", ods_row(ods_text_cell("A")))).substr(0, 600);
    EXPECT_NE(failure_of([&] { list_bytes(crafted_ods(OdsPackage{cut})); }).find("danneggiat"), std::string::npos);
}

// Hands out a text `chunk` bytes at a time, so that cells are cut at every
// place between two reads of the part.
class ChunkedSource final : public ByteSource {
public:
    ChunkedSource(const std::string& bytes, std::size_t chunk) : bytes_(bytes), chunk_(chunk) {}
    std::size_t read(char* dst, std::size_t n) override {
        const std::size_t take = std::min({n, chunk_, bytes_.size() - pos_});
        std::memcpy(dst, bytes_.data() + pos_, take);
        pos_ += take;
        return take;
    }

private:
    const std::string& bytes_;
    std::size_t chunk_;
    std::size_t pos_ = 0;
};

// Cells as LibreOffice writes them go through the fast path; every other
// shape (other inline elements, two paragraphs, annotations, references in
// a string value) through the general one, and the two read the same sheet
// alike however the part is cut into reads.
TEST(OdsReader, TheFastPathReadsLibreOfficeCellsAsTheGeneralPathDoes) {
    const std::string lo_cells =
        ods_text_cell("Lk-0040601 ") + ods_float_cell("1437.03") + ods_float_cell("3973") +
        cell(R"(table:style-name="ce1" office:value-type="date" office:date-value="2024-10-27" calcext:value-type="date")",
             "<text:p>27/10/2024</text:p>") +
        cell(R"x(table:formula="of:=TRUE()" office:value-type="float" office:value="1" calcext:value-type="float")x",
             "<text:p>TRUE</text:p>") +
        cell(R"(office:value-type="boolean" office:boolean-value="false" calcext:value-type="boolean")", "<text:p>FALSE</text:p>") +
        cell(R"(table:formula="of:=1/0" office:value-type="string" office:string-value="" calcext:value-type="error")",
             "<text:p>#DIV/0!</text:p>") +
        cell(R"(office:value-type="time" office:time-value="PT10H10M10S" calcext:value-type="time")", "<text:p>10:10:10</text:p>") +
        ods_text_cell("&lt;b&gt; &amp; c") + "<table:table-cell/>" +
        "<table:table-cell table:number-columns-repeated=\"2\" office:value-type=\"string\"><text:p>r</text:p></table:table-cell>" +
        "<table:covered-table-cell office:value-type=\"string\"><text:p>cov</text:p></table:covered-table-cell>" +
        cell(R"(office:value-type="string" office:string-value="sv")", "<text:p/>") + "\n  ";
    const std::string odd_cells =
        ods_text_cell("a<text:s text:c=\"3\"/>b") + cell(R"(office:value-type="string")", "<text:p>1</text:p><text:p>2</text:p>") +
        cell(R"(office:value-type="string")", "<office:annotation><text:p>n</text:p></office:annotation><text:p>x</text:p>") +
        cell(R"(office:value-type="string" office:string-value="a &amp; b")", "<text:p>shown</text:p>") +
        cell(R"(office:value-type="string" office:string-value="tab	in")", "<text:p>shown</text:p>") +
        cell(R"(office:value-type="string")", "<!-- c --><text:p>after a comment</text:p>") +
        cell(R"(office:value-type="float" office:value="2")", "<text:p><![CDATA[2]]></text:p>");
    std::string rows = ods_row(lo_cells);
    for (int i = 0; i < 30; ++i) rows += ods_row(lo_cells + odd_cells, i % 3 + 1);
    const std::string content = ods_content(ods_table("S", rows));
    const auto read = [&](bool fast, std::size_t chunk, std::size_t* fast_cells) {
        ChunkedSource source(content, chunk);
        TableFiller filler("S", kMaxTableCells);
        EXPECT_TRUE(read_ods_sheet_cells(source, "content.xml", OdsReadOptions{fast, fast_cells}, filler));
        return std::make_pair(SheetTable(filler.table()), filler.header());
    };
    const auto general = read(false, std::size_t{1} << 20, nullptr);
    ASSERT_EQ(general.second.size(), 14u);
    EXPECT_EQ(general.second[4], CellValue(true));
    EXPECT_EQ(general.second[6], CellValue(std::string("#DIV/0!")));
    ASSERT_EQ(general.first.column_count(), 21u);
    EXPECT_EQ(general.first.value(0, 14), CellValue(std::string("a   b")));
    EXPECT_EQ(general.first.value(0, 17), CellValue(std::string("a & b")));
    EXPECT_EQ(general.first.value(0, 18), CellValue(std::string("tab in")));
    for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
        SCOPED_TRACE(chunk);
        std::size_t fast_cells = 0;
        const auto fast = read(true, chunk, &fast_cells);
        EXPECT_TRUE(fast.first == general.first);
        EXPECT_EQ(fast.second, general.second);
        // Every cell of LibreOffice's shapes (13 a row), of the header row and
        // below, and of the odd ones the paragraph with spaces spelt as
        // text:s, which LibreOffice writes too (in each of 30 rows).
        EXPECT_EQ(fast_cells, 31u * 13u + 30u);
    }
}

// A number's format comes from its cell style whichever path reads the
// cell: LibreOffice's own shapes (the fast path) and cells with markup
// beside their text (an annotation, two paragraphs: the general path).
TEST(OdsReader, CellStylesGiveTheirFormatOnEitherPath) {
    const std::string styles =
        "<number:number-style style:name=\"N2\"><number:number number:decimal-places=\"2\" "
        "number:min-decimal-places=\"2\" number:min-integer-digits=\"1\" number:grouping=\"true\"/>"
        "</number:number-style><style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N2\"/>"
        "<number:date-style style:name=\"D\"><number:day number:style=\"long\"/><number:text>/</number:text>"
        "<number:month number:style=\"long\"/><number:text>/</number:text><number:year number:style=\"long\"/>"
        "</number:date-style><style:style style:name=\"ce2\" style:family=\"table-cell\" style:data-style-name=\"D\"/>";
    const std::string annotation = "<office:annotation><text:p>nota</text:p></office:annotation>";
    const std::string rows =
        ods_row(ods_text_cell("A") + ods_text_cell("B") + ods_text_cell("C") + ods_text_cell("D")) +
        ods_row(cell(R"(table:style-name="ce1" office:value-type="float" office:value="1234.5" calcext:value-type="float")",
                     "<text:p>1.234,50</text:p>") +
                cell(R"(table:style-name="ce1" office:value-type="float" office:value="7" calcext:value-type="float")",
                     annotation + "<text:p>7,00</text:p>") +
                cell(R"(table:style-name="ce2" office:value-type="date" office:date-value="2024-01-31")",
                     "<text:p>31/01</text:p><text:p>2024</text:p>") +
                cell(R"(office:value-type="float" office:value="3")", annotation + "<text:p>3</text:p>"));
    const SheetTable t = read_bytes_sheet(crafted_ods(OdsPackage{ods_content(ods_table("S", rows), styles)}), "S");
    ASSERT_EQ(t.row_count(), 1u);
    const auto code = [&](std::size_t col) {
        const FormatId id = t.number_format(0, col);
        return id == kNoFormat ? std::string("(none)") : t.number_formats().get(id).code;
    };
    EXPECT_EQ(code(0), "#,##0.00");
    EXPECT_EQ(code(1), "#,##0.00");
    EXPECT_EQ(code(2), "dd/mm/yyyy");
    EXPECT_EQ(code(3), "(none)");
}

// The fast path reads rows and cells spelt as LibreOffice spells them and,
// more slowly, any other spelling the general path reads: other prefixes,
// single quotes, white space around '=', attributes in another order,
// self-closed and repeated rows, rows in groups. Both paths read the same
// sheet alike from either spelling, however the part is cut into reads.
TEST(OdsReader, RowsAndCellsSpeltOtherwiseReadAsLibreOfficeSpellsThem) {
    const std::string lo_rows =
        ods_row(ods_text_cell("Codice") + ods_text_cell("Prezzo") + ods_text_cell("Data")) +
        "<table:table-row table:style-name=\"ro1\" table:number-rows-repeated=\"2\">" + ods_text_cell("A-1") +
        cell(R"(office:value-type="float" office:value="-12.5" calcext:value-type="float")", "<text:p>-12,5</text:p>") +
        cell(R"(table:style-name="ce1" office:value-type="date" office:date-value="2024-02-29" calcext:value-type="date")",
             "<text:p>29/02/2024</text:p>") +
        "<table:table-cell table:number-columns-repeated=\"16381\"/></table:table-row>" +
        "<table:table-row table:number-rows-repeated=\"3\"/>" +
        "<table:table-row-group>" + ods_row(ods_text_cell("<text:s/>B &amp;<text:s text:c=\"2\"/>C<text:s/>") + ods_float_cell("3")) +
        "</table:table-row-group>" +
        ods_row("<table:table-cell table:number-columns-repeated=\"2\"/>" +
                cell(R"(office:value-type="boolean" office:boolean-value="true" calcext:value-type="boolean")",
                     "<text:p>VERO</text:p>"));
    const std::string other_rows =
        "<t:table-row>"
        "<t:table-cell o:value-type='string'><x:p>Codice</x:p></t:table-cell>"
        "<table:table-cell calcext:value-type = \"string\"  office:value-type= \"string\"><text:p>Prezzo</text:p> </table:table-cell>"
        "<table:table-cell\toffice:value-type=\"string\"><text:h>Data</text:h></table:table-cell></t:table-row>"
        "<table:table-row  table:number-rows-repeated='2' table:style-name=\"ro1\" >"
        "<table:table-cell office:value-type=\"string\"><text:p>A-1</text:p></table:table-cell>"
        "<table:table-cell office:value='-12.5' office:value-type='float'><text:p>-12,5</text:p></table:table-cell>"
        "<tbl:table-cell xx:date-value=\"2024-02-29\" office:value-type=\"date\" table:style-name='ce1'/>"
        "<table:table-cell table:number-columns-repeated = '16381' /></table:table-row >"
        "<table:table-row table:number-rows-repeated=\"3\"></table:table-row>"
        "<table:table-row-group><table:table-row><table:table-cell office:value-type=\"string\" calcext:value-type=\"string\">"
        "<text:p> B &amp;<text:s text:c='2'/>C<text:s/></text:p></table:table-cell><table:table-cell office:value-type=\"float\" office:value=\"3\"/>"
        "</table:table-row></table:table-row-group>"
        "<r:table-row><r:table-cell r:number-columns-repeated=\"2\"></r:table-cell>"
        "<table:table-cell office:boolean-value=\"true\" office:value-type=\"boolean\"/></r:table-row>";
    const auto read = [](const std::string& rows, bool fast, std::size_t chunk, std::size_t* fast_cells) {
        const std::string content = ods_content(ods_table("S", rows));
        ChunkedSource source(content, chunk);
        TableFiller filler("S", kMaxTableCells);
        EXPECT_TRUE(read_ods_sheet_cells(source, "content.xml", OdsReadOptions{fast, fast_cells}, filler));
        return std::make_pair(SheetTable(filler.table()), filler.header());
    };
    const auto expected = read(lo_rows, false, std::size_t{1} << 20, nullptr);
    ASSERT_EQ(expected.first.row_count(), 7u);
    ASSERT_EQ(expected.first.column_count(), 3u);
    EXPECT_EQ(expected.first.value(1, 2), CellValue(from_civil(2024, 2, 29)));
    EXPECT_EQ(expected.first.value(5, 0), CellValue(std::string(" B &  C ")));
    EXPECT_EQ(expected.first.value(6, 2), CellValue(true));
    for (const std::string* rows : {&lo_rows, &other_rows}) {
        for (bool fast : {false, true}) {
            for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
                SCOPED_TRACE(::testing::Message() << (rows == &lo_rows ? "LibreOffice's spelling" : "other spelling")
                                                << (fast ? ", fast path" : ", general path") << ", reads of " << chunk);
                std::size_t fast_cells = 0;
                const auto got = read(*rows, fast, chunk, &fast_cells);
                EXPECT_TRUE(got.first == expected.first);
                EXPECT_EQ(got.second, expected.second);
                // Every cell goes through the fast path in either spelling,
                // but for spaces spelt with single quotes.
                EXPECT_EQ(fast_cells, !fast ? 0u : rows == &lo_rows ? 11u : 10u);
            }
        }
    }
}

// The program opens an .ods by its content whatever its name, and lists a
// document with no spreadsheet body as one with no sheets.
TEST(OdsReader, TheWorkbookReaderKnowsAnOdsByItsContent) {
    ScratchDir dir;
    const std::string path = dir / "listino.xlsx";
    write_bytes(path, crafted_ods(ods_table("Listino", ods_row(ods_text_cell("Codice")) + ods_row(ods_text_cell("A-1")))));
    ASSERT_EQ(list_sheets(path), std::vector<std::string>{"Listino"});
    const SheetTable t = read_sheet(path, "Listino");
    EXPECT_EQ(t.labels(), std::vector<std::string>{"Codice"});
    EXPECT_EQ(t.value(0, 0), CellValue(std::string("A-1")));

    const std::string drawing = dir / "disegno.ods";
    write_bytes(drawing, crafted_ods(OdsPackage{std::string("<office:document-content") + kOdsNamespaces +
                                                "><office:body><office:drawing/></office:body></office:document-content>"}));
    EXPECT_TRUE(list_sheets(drawing).empty());
}

// The same workbook saved by LibreOffice as .xlsx and as .ods reads value
// by value alike: texts with leading spaces and accents, numbers, dates
// (one before the 1900 leap day), line breaks between paragraphs, and a
// header repeated over two columns.
TEST(OdsCorpusFiles, AnOdsFileReadsAsItsXlsxTwin) {
    const fs::path seeds = fs::path(BRELVO_FUZZ_DIR) / "seeds";
    const std::string ods = (seeds / "fuzz_ods_reader" / "libreoffice-two-sheets.ods").string();
    const std::string xlsx = (seeds / "fuzz_xlsx_reader" / "libreoffice-two-sheets.xlsx").string();
    const auto names = list_sheets(xlsx);
    ASSERT_EQ(list_sheets(ods), names);
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const SheetTable a = read_sheet(ods, name), b = read_sheet(xlsx, name);
        ASSERT_EQ(a.labels(), b.labels());
        ASSERT_EQ(a.row_count(), b.row_count());
        for (std::size_t r = 0; r < a.row_count(); ++r)
            for (std::size_t c = 0; c < a.column_count(); ++c)
                EXPECT_EQ(a.value(r, c), b.value(r, c)) << "row " << r << " column " << c;
    }
}

}  // namespace
}  // namespace brelvo
