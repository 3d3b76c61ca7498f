// The native .xls reader: every cell record and its typing, the strings of
// both BIFF versions (shared strings across CONTINUE records, code pages),
// the worksheets it lists, and the refusals of damaged, encrypted and old
// files. Crafted workbooks show one point each; corpus files show what real
// writers produce.

#include "workbook/xls/xls_reader.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "support/failure_of.hpp"
#include "support/crafted_xls.hpp"
#include "support/scratch_dir.hpp"
#include "workbook/cells/cell_text.hpp"
#include "workbook/cells/excel_dates.hpp"
#include "workbook/failure.hpp"
#include "workbook/workbook_reader.hpp"

namespace brelvo {
namespace {

using testing::failure_of;

namespace fs = std::filesystem;
using namespace testing;

const fs::path kWorkbooks = fs::path(BRELVO_SHARED_DIR) / "corpus" / "workbooks";

#define REQUIRE_CORPUS() \
    if (!fs::is_directory(kWorkbooks)) GTEST_SKIP() << "no corpus at " << kWorkbooks

std::string corpus(const char* name) { return (kWorkbooks / name).string(); }

// Every sheet of the file at `path`, listed and read as the window does.
void read_all(const std::string& path) {
    for (const auto& sheet : list_sheets(path)) read_sheet(path, sheet);
}

class XlsReader : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ / name;
        write_bytes(path, bytes);
        return path;
    }
    SheetTable read_one(const std::string& globals, const std::string& cells) {
        return read_xls_sheet(write("t.xls", crafted_xls(globals, {{biff8_sheet_name("S"), cells}})), "S");
    }
    ScratchDir dir_;
};

// XF 0 is General, XF 1 the built-in date format 14, XF 2 a custom time
// format (id 164), XF 3 a custom number format with a quoted "d".
std::string styles() {
    return biff_record(0x041E, le16(164) + biff8_string("hh:mm:ss")) +
           biff_record(0x041E, le16(165) + biff8_string("0.0\" d\"")) +
           biff_record(0x00E0, le16(0) + le16(0) + std::string(16, '\0')) +
           biff_record(0x00E0, le16(0) + le16(14) + std::string(16, '\0')) +
           biff_record(0x00E0, le16(0) + le16(164) + std::string(16, '\0')) +
           biff_record(0x00E0, le16(0) + le16(165) + std::string(16, '\0'));
}

std::uint16_t u16_at(const std::string& s, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}
std::uint32_t u32_at(const std::string& s, std::size_t at) { return u16_at(s, at) | std::uint32_t{u16_at(s, at + 2)} << 16; }

std::string rk_int(std::int32_t v) { return le32(static_cast<std::uint32_t>(v) << 2 | 0x02); }

TEST_F(XlsReader, EveryCellRecordGivesTheValueTheXlsxReaderWould) {
    const std::string sst = biff_record(0x00FC, le32(1) + le32(1) + biff8_string("condiviso"));
    std::string cells = biff_record(0x0204, cell_head(0, 0) + biff8_string("Testo")) +
                        biff_record(0x0204, cell_head(0, 1) + biff8_string("Numero"));
    struct Case {
        std::string record;
        CellValue expected;
    };
    const Case cases[] = {
        {biff_record(0x00FD, cell_head(1, 0) + le32(0)), std::string("condiviso")},
        {biff_record(0x0204, cell_head(1, 0) + biff8_string("wide", true)), std::string("wide")},
        {biff_record(0x00D6, cell_head(1, 0) + biff8_string("rich") + le16(1) + le32(0)), std::string("rich")},
        {biff_record(0x0203, cell_head(1, 0) + le_double(2.5)), 2.5},
        {biff_record(0x0203, cell_head(1, 0) + le_double(42.0)), std::int64_t{42}},
        {biff_record(0x0203, cell_head(1, 0) + le_double(9007199254740992.0)), 9007199254740992.0},
        {biff_record(0x027E, cell_head(1, 0) + rk_int(-7)), std::int64_t{-7}},
        {biff_record(0x027E, cell_head(1, 0) + le32(static_cast<std::uint32_t>(1234) << 2 | 0x03)), 12.34},
        // an RK double: the high 30 bits of 1.5
        {biff_record(0x027E, cell_head(1, 0) + le32(0x3FF80000)), 1.5},
        {biff_record(0x0205, cell_head(1, 0) + std::string("\x01\x00", 2)), true},
        {biff_record(0x0205, cell_head(1, 0) + std::string("\x2A\x01", 2)), std::string("#N/A")},
        {biff_record(0x0205, cell_head(1, 0) + std::string("\x07\x01", 2)), std::string("#DIV/0!")},
        {biff_record(0x0203, cell_head(1, 0, 1) + le_double(45322.0)), from_civil(2024, 1, 31)},
        // a value past one day under a time format keeps its day
        {biff_record(0x0203, cell_head(1, 0, 2) + le_double(10.75)), from_civil(1900, 1, 10, 18)},
        {biff_record(0x0203, cell_head(1, 0, 3) + le_double(3.0)), std::int64_t{3}},
        {biff_record(0x027E, cell_head(1, 0, 1) + rk_int(45322)), from_civil(2024, 1, 31)},
        // formulas: a number, a text in the STRING record (behind SHRFMLA), a boolean, an error, an empty text
        {biff_record(0x0006, cell_head(1, 0) + le_double(110.0) + le16(0) + le32(0)), std::int64_t{110}},
        {biff_record(0x0006, cell_head(1, 0) + std::string("\x00\x00\x00\x00\x00\x00\xFF\xFF", 8) + le16(0) + le32(0)) +
             biff_record(0x04BC, std::string(10, '\0')) + biff_record(0x0207, biff8_string("ab")),
         std::string("ab")},
        {biff_record(0x0006, cell_head(1, 0) + std::string("\x01\x00\x01\x00\x00\x00\xFF\xFF", 8) + le16(0) + le32(0)),
         true},
        {biff_record(0x0006, cell_head(1, 0) + std::string("\x02\x00\x17\x00\x00\x00\xFF\xFF", 8) + le16(0) + le32(0)),
         std::string("#REF!")},
        {biff_record(0x0006, cell_head(1, 0) + std::string("\x03\x00\x00\x00\x00\x00\xFF\xFF", 8) + le16(0) + le32(0)),
         std::string()},
        // FORMULA under BIFF4's number, as an older writer leaves it in BIFF8 files: the same results
        {biff_record(0x0406, cell_head(1, 0) + le_double(7.5) + le16(0) + le16(0)), 7.5},
        {biff_record(0x0406, cell_head(1, 0, 1) + le_double(45322.0) + le16(0) + le16(0)), from_civil(2024, 1, 31)},
        {biff_record(0x0406, cell_head(1, 0) + std::string("\x00\x00\x00\x00\x00\x00\xFF\xFF", 8) + le16(0) + le16(0)) +
             biff_record(0x0207, biff8_string("cd")),
         std::string("cd")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.expected));
        const SheetTable t = read_one(styles() + sst, cells + c.record);
        EXPECT_EQ(t.labels(), (std::vector<std::string>{"Testo", "Numero"}));
        ASSERT_EQ(t.row_count(), 1u);
        EXPECT_EQ(t.value(0, 0), c.expected);
    }
}

// A FORMAT record of the file says what its id shows, whatever the id:
// 27-36 and 50-58 are dates only where Excel's East Asian versions leave
// them undefined, and even a standard date id the file spells as a number
// is a number. An id the file does not define keeps its built-in meaning.
TEST_F(XlsReader, TheFilesOwnFormatDecidesWhetherAnIdShowsADate) {
    struct Case {
        std::uint16_t id;
        const char* code;  // null: the file leaves the id undefined
        CellValue expected;
    } cases[] = {
        {52, "#,##0.00_);-#,##0.00", std::int64_t{17}},
        {30, "0", std::int64_t{17}},
        {14, "0.00", std::int64_t{17}},
        {52, nullptr, from_civil(1900, 1, 17)},
        {30, nullptr, from_civil(1900, 1, 17)},
        {14, nullptr, from_civil(1900, 1, 17)},
        {57, "yyyy\"年\"m\"月\"", from_civil(1900, 1, 17)},
        {2, nullptr, std::int64_t{17}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + (c.code ? c.code : "(undefined)"));
        const std::string format = c.code ? biff_record(0x041E, le16(c.id) + biff8_string(c.code)) : "";
        const std::string xf = biff_record(0x00E0, le16(0) + le16(c.id) + std::string(16, '\0'));
        const SheetTable t = read_one(format + xf, biff_record(0x0204, cell_head(0, 0) + biff8_string("N")) +
                                                       biff_record(0x027E, cell_head(1, 0) + rk_int(17)));
        ASSERT_EQ(t.row_count(), 1u);
        EXPECT_EQ(t.value(0, 0), c.expected);
    }
}

// The workbook stream is a child of the root storage: a "Workbook" inside
// an embedded object's storage is that object's, not the file's, even when
// the file's own stream is an Excel 5 "Book" and comes first in the tree.
TEST_F(XlsReader, OnlyAStreamAtTheTopOfTheFileIsTheWorkbook) {
    auto stream = [](const char* sheet, int biff) {
        const std::string name = biff == 8 ? biff8_sheet_name(sheet) : std::string(1, static_cast<char>(std::strlen(sheet))) + sheet;
        const std::string label = biff == 8 ? biff8_string("H") : le16(1) + "H";
        return workbook_stream("", {{name, biff_record(0x0204, cell_head(0, 0) + label)}}, biff);
    };
    const std::string book = stream("Dati", 5), embedded = stream("Oggetto", 8), top = stream("Principale", 8);
    struct Case {
        const char* what;
        std::uint32_t root_child;
        std::vector<CraftedEntry> entries;
        std::vector<std::string> sheets;  // empty: refused
    } cases[] = {
        // root -> storage MBD0001 (left sibling: Book) -> Workbook
        {"Book beside an embedded Workbook", 2,
         {{"Book", book}, {"MBD0001", "", 1, 1, kNoEntry, 3}, {"Workbook", embedded}}, {"Dati"}},
        {"a top Workbook in any case wins over Book", 2,
         {{"Book", book}, {"WORKBOOK", top, 2, 1}}, {"Principale"}},
        {"siblings linked into a loop", 1,
         {{"Book", book, 2, 2, 2}, {"Altro", embedded, 2, 1, 1}}, {"Dati"}},
        {"only an embedded Workbook", 1, {{"MBD0001", "", 1, kNoEntry, kNoEntry, 2}, {"Workbook", embedded}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = write("tree.xls", compound_file_of(c.root_child, c.entries));
        if (c.sheets.empty()) {
            EXPECT_NE(failure_of([&] { read_all(path); }).find("Workbook"), std::string::npos);
            continue;
        }
        EXPECT_EQ(list_xls_sheets(path), c.sheets);
        EXPECT_EQ(read_xls_sheet(path, c.sheets[0]).labels(), std::vector<std::string>{"H"});
    }
}

TEST_F(XlsReader, MulRkFillsItsColumnsAndBlanksDoNotWidenTheTable) {
    const std::string mulrk = biff_record(0x00BD, le16(1) + le16(0) + le16(0) + rk_int(1) + le16(0) + rk_int(2) +
                                                      le16(1) + rk_int(45322) + le16(2));
    const std::string blanks = biff_record(0x0201, cell_head(3, 5)) +
                               biff_record(0x00BE, le16(4) + le16(0) + le16(0) + le16(0) + le16(0) + le16(9));
    const SheetTable t = read_one(styles(), biff_record(0x0204, cell_head(0, 0) + biff8_string("A")) + mulrk + blanks);
    EXPECT_EQ(t.labels(), (std::vector<std::string>{"A", "Colonna B", "Colonna C"}));
    ASSERT_EQ(t.row_count(), 1u);
    EXPECT_EQ(t.value(0, 0), CellValue(std::int64_t{1}));
    EXPECT_EQ(t.value(0, 1), CellValue(std::int64_t{2}));
    EXPECT_EQ(t.value(0, 2), CellValue(from_civil(2024, 1, 31)));
}

TEST_F(XlsReader, DateModeSelectsThe1904System) {
    const SheetTable t = read_one(styles() + biff_record(0x0022, le16(1)),
                                  biff_record(0x0204, cell_head(0, 0) + biff8_string("D")) +
                                      biff_record(0x0203, cell_head(1, 0, 1) + le_double(1.0)));
    EXPECT_EQ(t.value(0, 0), CellValue(from_civil(1904, 1, 2)));
}

// A shared string may leave its record mid-characters; the CONTINUE record
// then starts with a flags byte of its own, here switching to 16-bit
// characters. Rich-text runs and a phonetic block, which may cross into the
// next CONTINUE too, are skipped, not read as text.
TEST_F(XlsReader, SharedStringsAcrossContinueRecordsSwitchCharacterWidth) {
    const std::string first = le16(10) + std::string(1, '\0') + biff_chars("abcd", false);  // 4 of 10 characters
    const std::string rich = le16(3) + "\x0C" + le16(1) + le32(2) + "xyz" + le32(0x00010000);  // runs and phonetic
    const std::string sst = biff_record(0x00FC, le32(3) + le32(3) + first) +
                            biff_record(0x003C, "\x01" + biff_chars("efghij", true) + rich.substr(0, 14)) +
                            biff_record(0x003C, rich.substr(14) + "\x4A\x4A" + biff8_string("ok"));
    const SheetTable t = read_one(sst, biff_record(0x0204, cell_head(0, 0) + biff8_string("H")) +
                                           biff_record(0x00FD, cell_head(1, 0) + le32(0)) +
                                           biff_record(0x00FD, cell_head(2, 0) + le32(1)) +
                                           biff_record(0x00FD, cell_head(3, 0) + le32(2)));
    ASSERT_EQ(t.row_count(), 3u);
    EXPECT_EQ(t.text(0, 0), "abcdefghij");
    EXPECT_EQ(t.text(1, 0), "xyz");
    EXPECT_EQ(t.text(2, 0), "ok");
}

// What some writers leave in the strings and the sheet directory, and every
// other reader reads: a CONTINUE that is empty or holds only its flags byte
// in the middle of a shared string (the characters go on in the next one),
// half a 16-bit character left over at a CONTINUE's end, a format code
// whose count claims one character more than its record holds, and
// BOUNDSHEET offsets that miss their sheets' BOF records (the sheets are then
// the substreams after the globals, in BOUNDSHEET's order, a chart's
// included and a sheet's embedded chart not).
TEST_F(XlsReader, StringsAndSheetOffsetsOtherReadersForgiveAreRead) {
    const std::string sst = biff_record(0x00FC, le32(2) + le32(2) + le16(7) + std::string(1, '\0') + "ab") +
                            biff_record(0x003C, "") + biff_record(0x003C, "\x01") +
                            biff_record(0x003C, "\x01" + biff_chars("c", true) + "\x00") +
                            biff_record(0x003C, std::string("\x00" "defg", 5) + biff8_string("poi"));
    const std::string cut_format = biff_record(0x041E, le16(164) + le16(11) + std::string(1, '\0') + "yyyy-mm-dd");
    const std::string xf = biff_record(0x00E0, le16(0) + le16(164) + std::string(16, '\0'));
    const std::string cells = biff_record(0x0204, cell_head(0, 0) + biff8_string("H")) +
                              biff_record(0x00FD, cell_head(1, 0) + le32(0)) +
                              biff_record(0x00FD, cell_head(2, 0) + le32(1)) +
                              biff_record(0x027E, cell_head(3, 0) + rk_int(45322));
    const SheetTable t = read_one(sst + cut_format + xf, cells);
    ASSERT_EQ(t.row_count(), 3u);
    EXPECT_EQ(t.text(0, 0), "abcdefg");
    EXPECT_EQ(t.text(1, 0), "poi");
    EXPECT_EQ(t.value(2, 0), CellValue(from_civil(2024, 1, 31)));

    auto sheet = [](const char* label) {
        const std::string embedded = biff_record(0x0809, le16(0x0600) + le16(0x0020) + std::string(12, '\0')) +
                                     biff_record(0x000A, "");
        return biff_record(0x0204, cell_head(0, 0) + biff8_string(label)) + embedded;
    };
    std::string stream = workbook_stream("", {{biff8_sheet_name("Uno"), sheet("A")},
                                              {biff8_sheet_name("Grafico"), "", 2},
                                              {biff8_sheet_name("Due"), sheet("B")}});
    // Every BOUNDSHEET's offset 20 bytes short, as one writer counts them.
    for (std::size_t at = 0; at + 4 <= stream.size(); at += 4 + u16_at(stream, at + 2))
        if (u16_at(stream, at) == 0x0085) stream.replace(at + 4, 4, le32(u32_at(stream, at + 4) - 20));
    const std::string path = write("offsets.xls", compound_file("Workbook", stream));
    EXPECT_EQ(list_xls_sheets(path), (std::vector<std::string>{"Uno", "Due"}));
    EXPECT_EQ(read_xls_sheet(path, "Uno").labels(), std::vector<std::string>{"A"});
    EXPECT_EQ(read_xls_sheet(path, "Due").labels(), std::vector<std::string>{"B"});
}

// Excel 5/95: a "Book" stream, byte strings in the CODEPAGE's code page
// (here Windows-1251, Cyrillic) for sheet names and cells alike.
TEST_F(XlsReader, Biff5ByteStringsAreConvertedFromTheirCodePage) {
    const std::string name = "\xCB\xE8\xF1\xF2";  // "Лист" in Windows-1251
    auto byte_string = [](const std::string& s) { return le16(static_cast<std::uint16_t>(s.size())) + s; };
    const std::string sheet = biff_record(0x0204, cell_head(0, 0) + byte_string("\xCA\xEE\xE4")) +  // "Код"
                              biff_record(0x0204, cell_head(1, 0) + byte_string("caf\xE9"));
    const std::string stream = workbook_stream(biff_record(0x0042, le16(1251)),
                                               {{std::string(1, static_cast<char>(name.size())) + name, sheet}}, 5);
    const std::string path = write("biff5.xls", compound_file("Book", stream));
    EXPECT_EQ(list_xls_sheets(path), std::vector<std::string>{"Лист"});
    const SheetTable t = read_xls_sheet(path, "Лист");
    EXPECT_EQ(t.labels(), std::vector<std::string>{"Код"});
    EXPECT_EQ(t.text(0, 0), "cafй");
}

// Only worksheets are listed, in workbook order, hidden ones included;
// cells of an embedded chart's substream inside a sheet are not the sheet's.
TEST_F(XlsReader, WorksheetsOnlyInOrderAndEmbeddedSubstreamsSkipped) {
    const std::string embedded = biff_record(0x0809, le16(0x0600) + le16(0x0020) + std::string(12, '\0')) +
                                 biff_record(0x0203, cell_head(5, 5) + le_double(9.0)) + biff_record(0x000A, "");
    const std::string cells = biff_record(0x0204, cell_head(0, 0) + biff8_string("H")) + embedded +
                              biff_record(0x0203, cell_head(1, 0) + le_double(1.0));
    const std::string path = write("sheets.xls", crafted_xls("", {{biff8_sheet_name("Uno"), cells},
                                                                  {biff8_sheet_name("Grafico"), "", 2},
                                                                  {biff8_sheet_name("Due"), cells}}));
    EXPECT_EQ(list_xls_sheets(path), (std::vector<std::string>{"Uno", "Due"}));
    const SheetTable t = read_xls_sheet(path, "Due");
    EXPECT_EQ(t.column_count(), 1u);
    ASSERT_EQ(t.row_count(), 1u);
    EXPECT_EQ(t.value(0, 0), CellValue(std::int64_t{1}));
    EXPECT_NE(failure_of([&] { read_xls_sheet(path, "Grafico"); }).find("non trovato"), std::string::npos);
}

// DIMENSIONS is only a hint: one that claims the whole sheet (or more)
// reserves at most a BIFF sheet's rows and the table ends at its last value.
TEST_F(XlsReader, DeclaredDimensionsAreOnlyABoundedHint) {
    const std::string cells = biff_record(0x0200, le32(0) + le32(0xFFFFFFFF) + le16(0) + le16(0xFFFF) + le16(0)) +
                              biff_record(0x0204, cell_head(0, 0) + biff8_string("H")) +
                              biff_record(0x0203, cell_head(2, 0) + le_double(1.0));
    const SheetTable t = read_one("", cells);
    EXPECT_EQ(t.column_count(), 1u);
    EXPECT_EQ(t.row_count(), 2u);
    EXPECT_LT(t.memory_bytes(), std::size_t{4} << 20);
}

// A workbook stream with no compound file around it, as some programs
// write an .xls, reads as it would inside one: a whole BIFF8 or BIFF5
// workbook lists its sheets; a worksheet stored alone (its BOF says
// worksheet) is one sheet named after the file, its styles among its cells.
TEST_F(XlsReader, AWorkbookStreamWithoutItsContainerIsRead) {
    const std::string cells = biff_record(0x0204, cell_head(0, 0) + biff8_string("Codice")) +
                              biff_record(0x0203, cell_head(1, 0, 1) + le_double(45322.0));
    const std::string biff8 = write("nudo.xls", workbook_stream(styles(), {{biff8_sheet_name("Dati"), cells}}));
    EXPECT_EQ(list_sheets(biff8), std::vector<std::string>{"Dati"});
    const SheetTable t = read_sheet(biff8, "Dati");
    EXPECT_EQ(t.labels(), std::vector<std::string>{"Codice"});
    EXPECT_EQ(t.value(0, 0), CellValue(from_civil(2024, 1, 31)));

    auto byte_string = [](const std::string& s) { return le16(static_cast<std::uint16_t>(s.size())) + s; };
    const std::string biff5 =
        write("cinque.xls", workbook_stream("", {{std::string(1, '\x04') + "Fogl", biff_record(0x0204, cell_head(0, 0) + byte_string("K"))}}, 5));
    EXPECT_EQ(list_sheets(biff5), std::vector<std::string>{"Fogl"});
    EXPECT_EQ(read_sheet(biff5, "Fogl").labels(), std::vector<std::string>{"K"});

    // One worksheet alone: a BOF of version 0 and type worksheet, a FORMAT
    // and XF of its own before its cells.
    const std::string alone = biff_record(0x0809, le16(0) + le16(0x0010) + le16(0)) +
                              biff_record(0x041E, le16(164) + std::string(1, '\x0A') + "yyyy-mm-dd") +
                              biff_record(0x00E0, le16(0) + le16(0) + std::string(16, '\0')) +
                              biff_record(0x00E0, le16(0) + le16(164) + std::string(16, '\0')) +
                              biff_record(0x0204, cell_head(0, 0) + byte_string("Data")) +
                              biff_record(0x0203, cell_head(1, 0, 1) + le_double(45322.0)) + biff_record(0x000A, "");
    const std::string path = write("Intestazione.xls", alone);
    EXPECT_EQ(list_sheets(path), std::vector<std::string>{"Intestazione"});
    const SheetTable a = read_sheet(path, "Intestazione");
    EXPECT_EQ(a.labels(), std::vector<std::string>{"Data"});
    EXPECT_EQ(a.value(0, 0), CellValue(from_civil(2024, 1, 31)));
}

std::string byte8(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }
std::string byte16(const std::string& s) { return le16(static_cast<std::uint16_t>(s.size())) + s; }

// Excel 2.1, 3.0 and 4.0 worksheets, each version's own cell records: a
// date shows by the format its cell names (BIFF2's attributes, or its XF
// through IXFE; the XF of BIFF3 and BIFF4 cells), a formula by its cached
// result (a text in the STRING record after it), texts in the CODEPAGE's
// code page; a blank cell does not widen the table.
TEST_F(XlsReader, Excel2To4WorksheetsAreRead) {
    const std::string text_result("\0\0\0\0\0\0\xFF\xFF", 8);
    const std::vector<std::string> labels = {"Intero", "Data", "Ora", "Vero", "Errore", "Formula"};
    auto header = [&](auto label_record) {
        std::string out;
        for (std::uint16_t c = 0; c < labels.size(); ++c) out += label_record(c, labels[c]);
        return out;
    };
    const std::string biff2 = old_biff_substream(
        2, 0x0010,
        biff_record(0x001E, byte8("General")) + biff_record(0x001E, byte8("0.00")) +
            biff_record(0x001E, byte8("d/m/yyyy")) + biff_record(0x0043, std::string(4, '\0')) +
            biff_record(0x0043, std::string("\0\0\x02\0", 4)) +
            header([](std::uint16_t c, const std::string& l) { return biff_record(0x0004, biff2_cell_head(0, c) + byte8(l)); }) +
            biff_record(0x0002, biff2_cell_head(1, 0, 0, 1) + le16(17)) +
            biff_record(0x0003, biff2_cell_head(1, 1, 0, 2) + le_double(45322.0)) +
            biff_record(0x0044, le16(1)) + biff_record(0x0003, biff2_cell_head(1, 2, 63) + le_double(45322.5)) +
            biff_record(0x0005, biff2_cell_head(1, 3) + std::string("\x01\x00", 2)) +
            biff_record(0x0005, biff2_cell_head(1, 4) + std::string("\x07\x01", 2)) +
            biff_record(0x0006, biff2_cell_head(1, 5) + text_result + std::string(2, '\0')) +
            biff_record(0x0007, byte8("testo")) + biff_record(0x0001, biff2_cell_head(2, 7)));
    auto later = [&](int version, const std::string& formats, std::uint16_t xf_id, std::uint16_t formula_id) {
        // XF 0 shows format 0 (General), XF 1 format 1 (a date).
        const std::string xfs = biff_record(xf_id, std::string(version == 4 ? 12 : 10, '\0')) +
                                biff_record(xf_id, std::string("\0\x01", 2) + std::string(version == 4 ? 10 : 8, '\0'));
        return old_biff_substream(
            version, 0x0010,
            biff_record(0x0042, le16(1251)) + formats + xfs +
                header([](std::uint16_t c, const std::string& l) { return biff_record(0x0204, cell_head(0, c) + byte16(l)); }) +
                biff_record(0x027E, cell_head(1, 0) + rk_int(17)) +
                biff_record(0x0203, cell_head(1, 1, 1) + le_double(45322.0)) +
                biff_record(0x027E, cell_head(1, 2, 1) + le32(0x40E62150)) +  // the high bits of 45322.5
                biff_record(0x0205, cell_head(1, 3) + std::string("\x01\x00", 2)) +
                biff_record(0x0205, cell_head(1, 4) + std::string("\x07\x01", 2)) +
                biff_record(formula_id, cell_head(1, 5) + text_result + le16(0) + le16(0)) +
                biff_record(0x0207, byte16("\xF2\xE5\xEA\xF1\xF2")) +  // "текст" in Windows-1251
                biff_record(0x0201, cell_head(2, 7)));
    };
    const std::string biff3 = later(3, biff_record(0x001E, byte8("General")) + biff_record(0x001E, byte8("yyyy-mm-dd")), 0x0243, 0x0206);
    const std::string biff4 = later(4, biff_record(0x041E, le16(0) + byte8("General")) + biff_record(0x041E, le16(0) + byte8("yyyy-mm-dd")),
                                    0x0443, 0x0406);
    const struct {
        const char* file;
        std::string bytes;
        const char* formula_text;
    } cases[] = {{"excel2.xls", biff2, "testo"}, {"excel3.xls", biff3, "текст"}, {"excel4.xls", biff4, "текст"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = write(c.file, c.bytes);
        const std::string sheet = fs::path(c.file).stem().string();
        ASSERT_EQ(list_sheets(path), std::vector<std::string>{sheet});
        const SheetTable t = read_sheet(path, sheet);
        EXPECT_EQ(t.labels(), labels);
        ASSERT_EQ(t.row_count(), 1u);
        const std::vector<CellValue> expected = {std::int64_t{17}, from_civil(2024, 1, 31), from_civil(2024, 1, 31, 12),
                                                 true, std::string("#DIV/0!"), std::string(c.formula_text)};
        for (std::size_t col = 0; col < expected.size(); ++col) EXPECT_EQ(t.value(0, col), expected[col]) << col;
    }
}

// An Excel 4.0 workbook (BIFF4W): its sheets follow the workbook's own
// records, each behind a SHEETHDR with its name; worksheets are listed in
// file order and read, a chart sheet is left out.
TEST_F(XlsReader, AnExcel4WorkbookListsItsWorksheets) {
    auto sheet = [](const std::string& label) {
        return old_biff_substream(4, 0x0010, biff_record(0x0204, cell_head(0, 0) + byte16(label)) +
                                                 biff_record(0x027E, cell_head(1, 0) + rk_int(4)));
    };
    auto header = [](const std::string& name, const std::string& substream) {
        return biff_record(0x008F, le32(static_cast<std::uint32_t>(substream.size())) + byte8(name)) + substream;
    };
    const std::string workbook = old_biff_substream(4, 0x0100, biff_record(0x0042, le16(1252))) +
                                 header("Uno", sheet("A")) + header("Grafico", old_biff_substream(4, 0x0020, "")) +
                                 header("Due", sheet("B"));
    const std::string path = write("cartella4.xlw", workbook);
    EXPECT_EQ(list_sheets(path), (std::vector<std::string>{"Uno", "Due"}));
    EXPECT_EQ(read_sheet(path, "Uno").labels(), std::vector<std::string>{"A"});
    const SheetTable due = read_sheet(path, "Due");
    EXPECT_EQ(due.labels(), std::vector<std::string>{"B"});
    EXPECT_EQ(due.value(0, 0), CellValue(std::int64_t{4}));
    EXPECT_NE(failure_of([&] { read_sheet(path, "Grafico"); }).find("non trovato"), std::string::npos);
}

TEST_F(XlsReader, DamagedEncryptedAndOldFilesAreRefusedWithTheirMessage) {
    const std::string header = biff_record(0x0204, cell_head(0, 0) + biff8_string("H"));
    auto sheet_file = [&](const std::string& globals, const std::string& cells) {
        return crafted_xls(globals, {{biff8_sheet_name("S"), header + cells}});
    };
    std::string no_eof = workbook_stream("", {{biff8_sheet_name("S"), header}});
    no_eof.resize(no_eof.size() - 4);
    std::string cut = workbook_stream("", {{biff8_sheet_name("S"), header}});
    cut.resize(cut.size() - 7);
    const std::string old_bof = biff_record(0x0409, le16(0) + le16(0x10) + le16(0)) + biff_record(0x000A, "");
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"FILEPASS", sheet_file(biff_record(0x002F, std::string(6, '\0')), ""), "protetto da password"},
        {"shared string past the table", sheet_file("", biff_record(0x00FD, cell_head(1, 0) + le32(0))), "danneggiato"},
        {"column past IV", sheet_file("", biff_record(0x0203, cell_head(1, 256) + le_double(1))), "danneggiato"},
        {"short NUMBER", sheet_file("", biff_record(0x0203, cell_head(1, 0) + "\x01")), "danneggiato"},
        {"LABEL longer than its record", sheet_file("", biff_record(0x0204, cell_head(1, 0) + le16(50) + std::string(1, '\0') + "ab")),
         "danneggiato"},
        {"sheet without EOF", compound_file("Workbook", no_eof), "danneggiato"},
        {"record past the stream", compound_file("Workbook", cut), "danneggiato"},
        {"BIFF4 in a compound file", compound_file("Workbook", old_bof), "BIFF4"},
        // what Excel 2.1-4.0 files hold but worksheets: a chart or a macro sheet alone
        {"BIFF4 chart", old_biff_substream(4, 0x0020, ""), "BIFF4"},
        {"BIFF3 macro sheet", old_biff_substream(3, 0x0040, ""), "BIFF3"},
        {"BIFF2 chart", old_biff_substream(2, 0x0020, ""), "BIFF2"},
        {"BIFF3 worksheet without EOF", old_biff_substream(3, 0x0010, "").substr(0, 10), "danneggiato"},
        {"BIFF2 LABEL past its record", old_biff_substream(2, 0x0010, biff_record(0x0004, biff2_cell_head(0, 0))),
         "danneggiato"},
        {"BIFF4 worksheet past IV", old_biff_substream(4, 0x0010, biff_record(0x0203, cell_head(1, 256) + le_double(1))),
         "danneggiato"},
        {"BIFF4 workbook with FILEPASS", old_biff_substream(4, 0x0100, biff_record(0x002F, std::string(4, '\0'))),
         "protetto da password"},
        {"no workbook stream", compound_file("Altro", workbook_stream("", {})), "Workbook"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = write("bad.xls", c.bytes);
        const std::string message = failure_of([&] { read_all(path); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

// A file that ends with the last byte of its stream, short of a whole
// sector, is whole; one byte less and the stream is cut.
TEST_F(XlsReader, AFileMayEndInsideItsLastSectorButNotInsideTheStream) {
    const std::string file = crafted_xls("", {{biff8_sheet_name("S"), biff_record(0x0204, cell_head(0, 0) + biff8_string("H"))}});
    const std::size_t stream_end = 1536 + kCraftedStreamSize;
    ASSERT_LT(stream_end, file.size());
    const std::string whole = write("whole.xls", file.substr(0, stream_end));
    EXPECT_EQ(read_xls_sheet(whole, "S").labels(), std::vector<std::string>{"H"});
    const std::string cut = write("cut.xls", file.substr(0, stream_end - 1));
    EXPECT_NE(failure_of([&] { read_all(cut); }).find("danneggiato"), std::string::npos);
}

// Whatever the damage, a read ends in a table or a refusal: every prefix
// of a workbook, and every single byte changed, within the stream.
TEST_F(XlsReader, EveryCutAndEveryChangedByteIsReadOrRefused) {
    const std::string sst = biff_record(0x00FC, le32(2) + le32(2) + biff8_string("uno") + biff8_string("due", true));
    const std::string cells = biff_record(0x0204, cell_head(0, 0) + biff8_string("H")) +
                              biff_record(0x00FD, cell_head(1, 0) + le32(1)) +
                              biff_record(0x00BD, le16(2) + le16(0) + le16(0) + rk_int(1) + le16(0) + rk_int(2) + le16(1)) +
                              biff_record(0x0006, cell_head(3, 0) + std::string("\x00\x00\x00\x00\x00\x00\xFF\xFF", 8) +
                                                      le16(0) + le32(0)) +
                              biff_record(0x0207, biff8_string("abc"));
    const std::string stream = workbook_stream(styles() + sst, {{biff8_sheet_name("S"), cells}});
    std::size_t read = 0, refused = 0;
    auto attempt = [&](const std::string& s) {
        const std::string path = write("v.xls", compound_file("Workbook", s));
        try {
            read_all(path);
            ++read;
        } catch (const WorkbookError& e) {
            EXPECT_GT(std::string(e.what()).size(), 20u);
            ++refused;
        }
    };
    for (std::size_t n = 0; n < stream.size(); ++n) attempt(stream.substr(0, n));
    for (std::size_t i = 0; i < stream.size(); ++i) {
        std::string changed = stream;
        changed[i] = static_cast<char>(changed[i] ^ 0xFF);
        attempt(changed);
    }
    EXPECT_GT(refused, stream.size() / 2);  // a cut stream is never taken for whole
    EXPECT_GT(read, 0u);
}

TEST(XlsCorpusFiles, DatesOfBothDateSystemsKeepTheirDay) {
    REQUIRE_CORPUS();
    const std::pair<const char*, DateTime> files[] = {
        {"date.xls", from_civil(1900, 1, 10, 15, 10, 10)},
        {"date_1904.xls", from_civil(1904, 1, 11, 15, 10, 10)},
    };
    for (const auto& [name, a3_expected] : files) {
        SCOPED_TRACE(name);
        const SheetTable t = read_xls_sheet(corpus(name), "Sheet1");
        EXPECT_EQ(t.labels(), (std::vector<std::string>{"2021-01-01 00:00:00", "15"}));
        ASSERT_EQ(t.row_count(), 2u);
        EXPECT_EQ(t.value(0, 0), CellValue(from_civil(2021, 1, 2)));
        EXPECT_EQ(t.value(0, 1), CellValue(std::int64_t{16}));
        // Under a time-only format, a value past one day keeps its day, as in date.xlsx
        // (the file holds 10.63...).
        const DateTime a3 = std::get<DateTime>(t.value(1, 0));
        EXPECT_NEAR(a3.days, a3_expected.days, 1.0 / 86400);
    }
}

TEST(XlsCorpusFiles, SharedStringsAndNamesOfRealWriters) {
    REQUIRE_CORPUS();
    EXPECT_EQ(list_xls_sheets(corpus("issue219.xls")), std::vector<std::string>{"工作表1"});
    EXPECT_EQ(list_xls_sheets(corpus("issue343.xls")), std::vector<std::string>{"Лист1"});
    EXPECT_EQ(list_xls_sheets(corpus("any_sheets.xls")), (std::vector<std::string>{"Visible", "Hidden", "VeryHidden"}));
    const SheetTable t = read_xls_sheet(corpus("sst_continue.xls"), "Sheet1");
    ASSERT_EQ(t.row_count(), 135u);
    EXPECT_EQ(t.text(133, 0), "This is a long string with a serial num");
    EXPECT_EQ(t.text(134, 0), "New CONTINUE block");
    // Each shared string is stored once, however often the sheet uses it.
    EXPECT_EQ(t.strings().size(), 135u);
    EXPECT_NE(failure_of([] { read_xls_sheet(corpus("issue444.xls"), "Foglio che non c'è"); }).find("non trovato"),
              std::string::npos);
    EXPECT_NE(failure_of([] { read_all(corpus("issue_385.xls")); }).find("protetto da password"), std::string::npos);
}

// The same workbook saved by LibreOffice as Excel 97 and as .xlsx reads
// value by value alike, but for one cell: 0.1 + 0.2 is stored in the .xls
// as its double (0.30000000000000004) and written to the .xlsx by
// LibreOffice with 15 significant digits, as 0.3.
TEST(XlsCorpusFiles, AnExcel97FileReadsAsItsXlsxTwin) {
    const fs::path seeds = fs::path(BRELVO_FUZZ_DIR) / "seeds";
    const std::string xls = (seeds / "fuzz_xls_reader" / "libreoffice-two-sheets.xls").string();
    const std::string xlsx = (seeds / "fuzz_xlsx_reader" / "libreoffice-two-sheets.xlsx").string();
    const auto names = list_sheets(xlsx);
    ASSERT_EQ(list_sheets(xls), names);
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const SheetTable a = read_sheet(xls, name), b = read_sheet(xlsx, name);
        ASSERT_EQ(a.labels(), b.labels());
        ASSERT_EQ(a.row_count(), b.row_count());
        for (std::size_t r = 0; r < a.row_count(); ++r)
            for (std::size_t c = 0; c < a.column_count(); ++c) {
                if (name == "Listino" && r == 2 && c == 2) {
                    EXPECT_EQ(a.value(r, c), CellValue(0.1 + 0.2));
                    EXPECT_EQ(b.value(r, c), CellValue(0.3));
                    continue;
                }
                EXPECT_EQ(a.value(r, c), b.value(r, c)) << "row " << r << " column " << c;
            }
    }
}

// Inputs kept from fuzzing (a directory entry whose name claims 55,611
// bytes; a directory that starts past the end of the file) are refused in
// this process, without a fault, as having no workbook stream to read.
TEST(XlsCorpusFiles, KeptHostileInputsAreReadOrRefusedInProcess) {
    for (const char* kept : {"directory-name-overflow.xls", "directory-past-the-end.xls"}) {
        SCOPED_TRACE(kept);
        const std::string path = (fs::path(BRELVO_FUZZ_DIR) / "regressions" / "fuzz_xls_reader" / kept).string();
        ASSERT_TRUE(fs::exists(path));
        const std::string message = failure_of([&] { read_all(path); });
        EXPECT_NE(message.find("Workbook"), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace brelvo
