// The .xlsx reader on small packages built in the test, each showing one
// behaviour of the format or one way a file can be damaged.

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/failure_of.hpp"
#include "support/crafted_xls.hpp"
#include "support/scratch_dir.hpp"
#include "workbook/cells/cell_text.hpp"
#include "workbook/cells/excel_dates.hpp"
#include "workbook/cells/number_format.hpp"
#include "workbook/failure.hpp"
#include "workbook/workbook_reader.hpp"

namespace brelvo {
namespace {

using testing::failure_of;

using Parts = std::map<std::string, std::string>;
using testing::ScratchDir;

const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const char* kDocRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Every part deflated, or every part stored with `stored`.
void write_zip(const std::string& path, const Parts& parts, bool stored = false) {
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, body] : parts) {
        zip_source_t* src = zip_source_buffer(z, body.data(), body.size(), 0);
        const zip_int64_t added = zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE);
        ASSERT_GE(added, 0);
        if (stored) {
            ASSERT_EQ(zip_set_file_compression(z, static_cast<zip_uint64_t>(added), ZIP_CM_STORE, 0), 0);
        }
    }
    ASSERT_EQ(zip_close(z), 0);
}

// A workbook of one sheet "Foglio1" with the given sheetData content; the
// shared strings, the styles (cellXfs: 0 General, 1 date, 2 [h]:mm, 3 text
// "@") and the workbook properties can be replaced.
Parts workbook(const std::string& sheet_data, const std::string& shared = "", const std::string& workbook_pr = "") {
    Parts p;
    p["[Content_Types].xml"] =
        "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
    p["_rels/.rels"] = std::string("<Relationships xmlns=\"") + kRelsNs + "\"><Relationship Id=\"rId1\" Type=\"" +
                       kDocRel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    p["xl/workbook.xml"] = std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kDocRel + "\">" + workbook_pr +
                           "<sheets><sheet name=\"Foglio1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    p["xl/_rels/workbook.xml.rels"] =
        std::string("<Relationships xmlns=\"") + kRelsNs + "\"><Relationship Id=\"rId1\" Type=\"" + kDocRel +
        "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + kDocRel +
        "/styles\" Target=\"styles.xml\"/><Relationship Id=\"rId3\" Type=\"" + kDocRel +
        "/sharedStrings\" Target=\"/xl/sharedStrings.xml\"/></Relationships>";
    p["xl/styles.xml"] = std::string("<styleSheet xmlns=\"") + kMain +
                         "\"><numFmts><numFmt numFmtId=\"164\" formatCode=\"[h]:mm\"/></numFmts>"
                         "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
                         "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"49\"/>"
                         "</cellXfs></styleSheet>";
    p["xl/sharedStrings.xml"] = std::string("<sst xmlns=\"") + kMain + "\">" + shared + "</sst>";
    p["xl/worksheets/sheet1.xml"] =
        std::string("<worksheet xmlns=\"") + kMain + "\"><sheetData>" + sheet_data + "</sheetData></worksheet>";
    return p;
}

class XlsxReader : public ::testing::Test {
protected:
    std::string save(const Parts& parts, const std::string& name = "book.xlsx", bool stored = false) {
        const std::string path = dir_ / name;
        write_zip(path, parts, stored);
        return path;
    }
    SheetTable read(const Parts& parts) { return read_sheet(save(parts), "Foglio1"); }
    std::string failure_of(const std::string& path, const std::string& sheet = "Foglio1") {
        const std::string message = testing::failure_of([&] { read_sheet(path, sheet); });
        return message.empty() ? "(no failure)" : message;
    }
    ScratchDir dir_;
};

std::string text_of(const SheetTable& t, std::size_t r, std::size_t c) { return cell_text(t.value(r, c)); }

TEST_F(XlsxReader, CellTypesAsStored) {
    const SheetTable t = read(workbook(
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
        "<row r=\"2\">"
        "<c r=\"A2\" t=\"s\"><v>1</v></c>"
        "<c r=\"B2\"><v>42</v></c>"
        "<c r=\"C2\"><v>1.5E3</v></c>"
        "<c r=\"D2\"><v>0.1</v></c>"
        "<c r=\"E2\"><v>9007199254740993</v></c>"
        "<c r=\"F2\" t=\"b\"><v>1</v></c>"
        "<c r=\"G2\" t=\"e\"><v>#N/A</v></c>"
        "<c r=\"H2\" t=\"str\"><f>A1&amp;\"x\"</f><v>calc</v></c>"
        "<c r=\"I2\" t=\"inlineStr\"><is><r><t>in</t></r><r><rPr/><t xml:space=\"preserve\"> line </t></r></is></c>"
        "<c r=\"J2\" t=\"d\"><v>2024-02-29T10:30:00Z</v></c>"
        "<c r=\"K2\"><f>1/0</f></c>"
        "<c r=\"L2\" s=\"1\"><v>45351.25</v></c>"
        "<c r=\"M2\"><v>-7</v></c>"
        "</row>",
        "<si><t>Codice</t></si><si><t>a</t></si>"));
    ASSERT_EQ(t.row_count(), 1u);
    ASSERT_EQ(t.column_count(), 13u);
    const std::pair<CellKind, std::string> expected[] = {
        {CellKind::Text, "a"},       {CellKind::Whole, "42"},         {CellKind::Whole, "1500"},
        {CellKind::Decimal, "0.1"},  {CellKind::Decimal, "9007199254740992"},
        {CellKind::Boolean, "TRUE"}, {CellKind::Text, "#N/A"},        {CellKind::Text, "calc"},
        {CellKind::Text, "in line "}, {CellKind::DateTime, "2024-02-29 10:30:00"},
        {CellKind::Empty, ""},       {CellKind::DateTime, "2024-02-29 06:00:00"}, {CellKind::Whole, "-7"}};
    for (std::size_t c = 0; c < 13; ++c) {
        EXPECT_EQ(t.kind(0, c), expected[c].first) << c;
        EXPECT_EQ(text_of(t, 0, c), expected[c].second) << c;
    }
    EXPECT_EQ(t.label(0), "Codice");
    EXPECT_EQ(t.label(1), "Colonna B");
}

TEST_F(XlsxReader, DatesInBothSystems) {
    const std::string cells =
        "<row r=\"2\"><c s=\"1\"><v>1</v></c><c s=\"1\"><v>59</v></c><c s=\"1\"><v>60</v></c>"
        "<c s=\"1\"><v>61</v></c><c s=\"1\"><v>0.75</v></c><c s=\"2\"><v>1.5</v></c><c s=\"3\"><v>5</v></c></row>";
    const SheetTable t1900 = read(workbook(cells));
    const char* expected1900[] = {"1900-01-01 00:00:00", "1900-02-28 00:00:00",
                                  // the fictitious 29 February 1900 is read as the 28th
                                  "1900-02-28 00:00:00", "1900-03-01 00:00:00", "1899-12-30 18:00:00",
                                  "1900-01-01 12:00:00", "5"};
    for (std::size_t c = 0; c < 7; ++c) EXPECT_EQ(text_of(t1900, 0, c), expected1900[c]) << c;

    const SheetTable t1904 = read(workbook(cells, "", "<workbookPr date1904=\"1\"/>"));
    const char* expected1904[] = {"1904-01-02 00:00:00", "1904-02-29 00:00:00", "1904-03-01 00:00:00",
                                  "1904-03-02 00:00:00", "1899-12-30 18:00:00", "1904-01-02 12:00:00", "5"};
    for (std::size_t c = 0; c < 7; ++c) EXPECT_EQ(text_of(t1904, 0, c), expected1904[c]) << c;
}

TEST_F(XlsxReader, TextEscapesEntitiesAndWhiteSpaceKept) {
    const SheetTable t = read(workbook(
        "<row><c t=\"s\"><v>0</v></c></row>"
        "<row><c t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c>"
        "<c t=\"inlineStr\"><is><t>a_x000D_b</t></is></c>"
        "<c t=\"inlineStr\"><is><t><![CDATA[<x> & y]]></t></is></c></row>",
        "<si><t xml:space=\"preserve\">  h\tead  </t></si>"
        "<si><t>r_x000D_&#10;n_x005F_x0041_ &lt;&amp;&gt; &#x1F600; _xD83D__xDE00_</t></si>"
        "<si><r><t>ric</t></r><rPh sb=\"0\" eb=\"1\"><t>PHON</t></rPh><r><t>co</t></r></si>"));
    EXPECT_EQ(t.label(0), "  h\tead  ");
    EXPECT_EQ(t.text(0, 0), "r\r\nn_x0041_ <&> \U0001F600 \U0001F600");
    EXPECT_EQ(t.text(0, 1), "ricco");
    EXPECT_EQ(t.text(0, 2), "a\rb");
    EXPECT_EQ(t.text(0, 3), "<x> & y");
}

TEST_F(XlsxReader, PositionsWithoutReferencesGapsAndHeaderRule) {
    const SheetTable t = read(workbook(
        // header: A empty, B "x", C "x", D number
        "<row r=\"1\"><c r=\"B1\" t=\"inlineStr\"><is><t>x</t></is></c><c t=\"inlineStr\"><is><t>x</t></is></c>"
        "<c><v>7</v></c><c r=\"H1\" s=\"1\"/></row>"
        // row 2 without r after row 1; its cells without r follow each other
        "<row><c><v>1</v></c><c><v>2</v></c></row>"
        // rows 3 and 4 missing, row 5 reaches column F
        "<row r=\"5\"><c r=\"F5\"><v>3</v></c></row>"
        // trailing rows with only styled empty cells are no data
        "<row r=\"6\"><c r=\"A6\" s=\"1\"/></row><row r=\"9\"/>"));
    ASSERT_EQ(t.column_count(), 6u);
    EXPECT_EQ(t.labels(), (std::vector<std::string>{"Colonna A", "x", "x (2)", "7", "Colonna E", "Colonna F"}));
    ASSERT_EQ(t.row_count(), 4u);
    EXPECT_EQ(text_of(t, 0, 0), "1");
    EXPECT_EQ(text_of(t, 0, 1), "2");
    for (std::size_t c = 0; c < 6; ++c) {
        EXPECT_EQ(t.kind(1, c), CellKind::Empty);
        EXPECT_EQ(t.kind(2, c), CellKind::Empty);
    }
    EXPECT_EQ(text_of(t, 3, 5), "3");
}

TEST_F(XlsxReader, HeaderOnlyAndEmptySheets) {
    const SheetTable header_only = read(workbook("<row r=\"1\"><c t=\"inlineStr\"><is><t>A</t></is></c><c><v>2</v></c></row>"));
    EXPECT_EQ(header_only.labels(), (std::vector<std::string>{"A", "2"}));
    EXPECT_EQ(header_only.row_count(), 0u);

    const SheetTable empty = read(workbook("<row r=\"1\"><c r=\"A1\" s=\"1\"/></row>"));
    EXPECT_EQ(empty.column_count(), 0u);
    EXPECT_EQ(empty.row_count(), 0u);
}

TEST_F(XlsxReader, PrefixesStrictNamespaceAndOddTargets) {
    Parts p = workbook("");
    const std::string strict_main = "http://purl.oclc.org/ooxml/spreadsheetml/main";
    const std::string strict_rel = "http://purl.oclc.org/ooxml/officeDocument/relationships";
    p["_rels/.rels"] = std::string("<Relationships xmlns=\"") + kRelsNs + "\"><Relationship Id=\"rId1\" Type=\"" +
                       strict_rel + "/officeDocument\" Target=\"/xl/./book.xml\"/></Relationships>";
    p.erase("xl/workbook.xml");
    p.erase("xl/_rels/workbook.xml.rels");
    p["xl/book.xml"] = "<x:workbook xmlns:x=\"" + strict_main + "\" xmlns:rel=\"" + strict_rel +
                       "\"><x:sheets><x:sheet name=\" Lordo &amp; netto \" sheetId=\"1\" rel:id=\"s1\"/>"
                       "</x:sheets></x:workbook>";
    p["xl/_rels/book.xml.rels"] = std::string("<Relationships xmlns=\"") + kRelsNs +
                                  "\"><Relationship Id=\"s1\" Type=\"" + strict_rel +
                                  "/worksheet\" Target=\"fogli/../fogli/Foglio%201.xml\"/></Relationships>";
    p["xl/fogli/Foglio 1.xml"] = "<ns0:worksheet xmlns:ns0=\"" + strict_main +
                                 "\"><ns0:sheetData><ns0:row ns0:r=\"1\"><ns0:c r=\"A1\" t=\"inlineStr\"><ns0:is>"
                                 "<ns0:t>k</ns0:t></ns0:is></ns0:c></ns0:row><ns0:row><ns0:c><ns0:v>5</ns0:v>"
                                 "</ns0:c></ns0:row></ns0:sheetData></ns0:worksheet>";
    const std::string path = save(p);
    ASSERT_EQ(list_sheets(path), std::vector<std::string>{" Lordo & netto "});
    const SheetTable t = read_sheet(path, " Lordo & netto ");
    EXPECT_EQ(t.labels(), std::vector<std::string>{"k"});
    ASSERT_EQ(t.row_count(), 1u);
    EXPECT_EQ(text_of(t, 0, 0), "5");
    EXPECT_NE(failure_of(path, "Lordo & netto").find("non trovato"), std::string::npos);
}

TEST_F(XlsxReader, DeclaredDimensionAllocatesNothingAndFarCellsAreRefused) {
    Parts p = workbook("<row r=\"1\"><c><v>1</v></c></row><row r=\"2\"><c><v>2</v></c></row>");
    p["xl/worksheets/sheet1.xml"].replace(p["xl/worksheets/sheet1.xml"].find("<sheetData>"), 0,
                                          "<dimension ref=\"A1:XFD1048576\"/>");
    const SheetTable t = read(p);
    EXPECT_EQ(t.row_count(), 1u);
    EXPECT_LT(t.memory_bytes(), 100'000u);

    const std::string far = save(workbook("<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>"), "far.xlsx");
    EXPECT_NE(failure_of(far).find("troppo grande"), std::string::npos) << failure_of(far);
}

TEST_F(XlsxReader, DamagedPackagesAreRefusedClearly) {
    const Parts good = workbook("<row><c><v>1</v></c></row>");
    const std::string good_path = save(good, "good.xlsx");

    struct Case {
        const char* what;
        std::string path;
        const char* message_part;
    };
    std::vector<Case> cases;

    Parts bad_xml = good;
    bad_xml["xl/worksheets/sheet1.xml"] = std::string("<worksheet xmlns=\"") + kMain + "\"><sheetData><row><c><v>1</c>";
    cases.push_back({"mismatched tags", save(bad_xml, "badxml.xlsx"), "XML"});

    Parts cut_xml = good;
    cut_xml["xl/worksheets/sheet1.xml"] = std::string("<worksheet xmlns=\"") + kMain + "\"><sheetData><row><c><v>1";
    cases.push_back({"XML cut short", save(cut_xml, "cutxml.xlsx"), "XML"});

    Parts bad_entity = good;
    bad_entity["xl/sharedStrings.xml"] = std::string("<sst xmlns=\"") + kMain + "\"><si><t>&bogus;</t></si></sst>";
    cases.push_back({"unknown entity", save(bad_entity, "entity.xlsx"), "XML"});

    Parts no_sheet = good;
    no_sheet.erase("xl/worksheets/sheet1.xml");
    cases.push_back({"missing sheet part", save(no_sheet, "nosheet.xlsx"), "manca la parte"});

    Parts bad_index = good;
    bad_index["xl/worksheets/sheet1.xml"] =
        std::string("<worksheet xmlns=\"") + kMain + "\"><sheetData><row><c t=\"s\"><v>7</v></c></row></sheetData></worksheet>";
    cases.push_back({"shared string out of range", save(bad_index, "index.xlsx"), "testo condiviso"});

    Parts not_excel;
    not_excel["word/document.xml"] = "<document/>";
    not_excel["_rels/.rels"] = std::string("<Relationships xmlns=\"") + kRelsNs + "\"><Relationship Id=\"rId1\" Type=\"" +
                               kDocRel + "/officeDocument\" Target=\"word/document.xml\"/></Relationships>";
    cases.push_back({"a zip that is no workbook", save(not_excel, "doc.docx"), "non è una cartella di lavoro"});

    const std::string bytes = testing::read_bytes(good_path);
    const std::string truncated = dir_ / "truncated.xlsx";
    testing::write_bytes(truncated, bytes.substr(0, bytes.size() / 2));
    cases.push_back({"truncated zip", truncated, "danneggiato"});

    for (const auto& c : cases) {
        EXPECT_NE(failure_of(c.path).find(c.message_part), std::string::npos) << c.what << ": " << failure_of(c.path);
    }
    EXPECT_NE(failure_of(good_path, "Altro").find("Foglio \"Altro\" non trovato"), std::string::npos);
}

TEST_F(XlsxReader, InflationIsBounded) {
    // 24 MB of white space deflates to well under a megabyte: far past any
    // real ratio and past the floor of the bound, so reading must stop.
    Parts bomb = workbook("");
    std::string& sheet = bomb["xl/worksheets/sheet1.xml"];
    sheet.insert(sheet.find("<sheetData>"), std::string(24u << 20, ' '));
    const std::string path = save(bomb, "bomb.xlsx");
    bomb.clear();
    EXPECT_NE(failure_of(path).find("decompressa"), std::string::npos) << failure_of(path);
}

// Overwrites 4 bytes at `field` of the local header and at `central_field`
// of the directory entry of part `name` in the zip `bytes`, as a writer that
// recorded the wrong CRC or size would have left them.
void patch_entry(std::string& bytes, const std::string& name, std::size_t local_field, std::size_t central_field,
                 std::uint32_t value) {
    auto put32 = [&](std::size_t at) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const std::size_t local = bytes.find(std::string("PK\3\4", 4));
    for (std::size_t at = local; at != std::string::npos; at = bytes.find(std::string("PK\3\4", 4), at + 4)) {
        if (bytes.compare(at + 30, name.size(), name) == 0) put32(at + local_field);
    }
    for (std::size_t at = bytes.find(std::string("PK\1\2", 4)); at != std::string::npos;
         at = bytes.find(std::string("PK\1\2", 4), at + 4)) {
        if (bytes.compare(at + 46, name.size(), name) == 0) put32(at + central_field);
    }
}

TEST_F(XlsxReader, PartsThatDoNotMatchTheirDirectoryEntryAreRefused) {
    std::string rows;
    for (int r = 1; r <= 2000; ++r) rows += "<row><c t=\"inlineStr\"><is><t>codice " + std::to_string(r * 37) + "</t></is></c></row>";
    const Parts good = workbook(rows);
    const std::string good_path = save(good, "good.xlsx");
    ASSERT_EQ(read_sheet(good_path, "Foglio1").row_count(), 1999u);
    const std::string bytes = testing::read_bytes(good_path);
    const std::string part = "xl/worksheets/sheet1.xml";

    zip_stat_t st;
    {
        int err = 0;
        zip_t* z = zip_open(good_path.c_str(), ZIP_RDONLY, &err);
        ASSERT_NE(z, nullptr);
        ASSERT_EQ(zip_stat(z, part.c_str(), 0, &st), 0);
        zip_discard(z);
    }
    ASSERT_EQ(st.comp_method, ZIP_CM_DEFLATE);
    const std::size_t data_at = bytes.find(part) + part.size();  // the first copy of the name is the local header's

    struct Case {
        std::string what;
        std::string bytes;
    };
    std::vector<Case> cases;
    std::string bad_crc = bytes;
    patch_entry(bad_crc, part, 14, 16, st.crc ^ 0x00010000u);
    cases.push_back({"wrong CRC", bad_crc});
    std::string longer = bytes;
    patch_entry(longer, part, 22, 24, static_cast<std::uint32_t>(st.size + 1));
    cases.push_back({"declared one byte longer", longer});
    std::string shorter = bytes;
    patch_entry(shorter, part, 22, 24, static_cast<std::uint32_t>(st.size - 1));
    cases.push_back({"declared one byte shorter", shorter});
    for (std::size_t offset : {std::size_t{40}, st.comp_size / 2, st.comp_size - 3}) {
        std::string flipped = bytes;
        flipped[data_at + offset] = static_cast<char>(flipped[data_at + offset] ^ 0x5A);
        cases.push_back({"a flipped byte in the compressed data at " + std::to_string(offset), flipped});
    }
    // A stored part is checked by libzip, and only when read to its end:
    // here a digit of a cell changes, and the XML stays sound.
    const std::string stored_path = save(good, "stored.xlsx", true);
    std::string stored = testing::read_bytes(stored_path);
    const std::size_t digit = stored.find("codice 37<");
    ASSERT_NE(digit, std::string::npos);
    stored[digit + 7] = '9';
    cases.push_back({"a changed digit in a stored part", stored});

    std::size_t n = 0;
    for (const auto& c : cases) {
        const std::string path = dir_ / ("mismatch" + std::to_string(n++) + ".xlsx");
        testing::write_bytes(path, c.bytes);
        const std::string message = failure_of(path);
        EXPECT_NE(message.find("danneggiato"), std::string::npos) << c.what << ": " << message;
    }
}

TEST_F(XlsxReader, WhatIsNoReadableWorkbookGetsItsOwnMessage) {
    const std::string encrypted = dir_ / "protetto.xlsx";
    // A compound file holding an "EncryptedPackage" stream, as Office writes a
    // workbook saved with a password.
    testing::write_bytes(encrypted, testing::compound_file("EncryptedPackage", ""));
    // Binary data of another kind (a text would be read as delimited text).
    const std::string image = dir_ / "immagine.xlsx";
    testing::write_bytes(image, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    const std::string empty = dir_ / "vuoto.xlsx";
    testing::write_bytes(empty, "");

    const std::pair<std::string, const char*> cases[] = {
        {encrypted, "protetto da password"},
        {image, "non è una cartella di lavoro Excel"},
        {empty, "vuoto"},
        {dir_ / "sparito.xlsx", "non esiste"},
        {dir_.path().string(), "è una cartella"},
    };
    for (const auto& [path, message] : cases) {
        std::string listed;
        try {
            list_sheets(path);
        } catch (const WorkbookError& e) {
            listed = e.what();
        }
        EXPECT_NE(listed.find(message), std::string::npos) << path << ": " << listed;
        EXPECT_NE(failure_of(path).find(message), std::string::npos) << path << ": " << failure_of(path);
    }
}

TEST(NumberFormat, DateTokensOutsideQuotesBracketsAndEscapes) {
    const std::pair<const char*, bool> cases[] = {
        {"yyyy-mm-dd", true},        {"d/m/yy h:mm", true},      {"[$-409]mmmm d, yyyy", true},
        {"h:mm AM/PM", true},        {"[h]:mm:ss", true},        {"[mm]:ss", true},
        {"General", false},          {"0.00", false},            {"#,##0 \"giorni\"", false},
        {"[Red]0.00", false},        {"\\d0", false},            {"0_m", false},
        {"0*y", false},              {"[$€-410] #,##0.00", false}, {"0.00E+00", false},
        {"@", false},                {"\"anno\" yyyy", true},    {"[>100]0;0", false},
    };
    for (const auto& [code, date] : cases) EXPECT_EQ(is_date_format_code(code), date) << code;
    for (int id : {14, 15, 22, 27, 36, 45, 47, 50, 58}) EXPECT_TRUE(is_date_format_id(id)) << id;
    for (int id : {0, 1, 2, 10, 11, 12, 13, 23, 37, 44, 48, 49, 59}) EXPECT_FALSE(is_date_format_id(id)) << id;
}

TEST(ExcelDates, IsoValues) {
    DateTime v;
    ASSERT_TRUE(parse_iso_datetime("2024-01-31", v));
    EXPECT_EQ(cell_text(v), "2024-01-31 00:00:00");
    ASSERT_TRUE(parse_iso_datetime("2024-01-31T10:20:30.5+02:00", v));
    EXPECT_EQ(cell_text(v), "2024-01-31 10:20:30.500000");
    ASSERT_TRUE(parse_iso_datetime("10:20:30", v));
    EXPECT_EQ(cell_text(v), "1899-12-30 10:20:30");
    for (const char* bad : {"", "2024-13-01", "31/01/2024", "2024-01-31X", "abc"}) {
        EXPECT_FALSE(parse_iso_datetime(bad, v)) << bad;
    }
}

}  // namespace
}  // namespace brelvo
