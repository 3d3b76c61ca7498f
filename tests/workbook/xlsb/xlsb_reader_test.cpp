// The Excel binary workbook (.xlsb) reader: every cell record and its
// typing, the workbook's sheets and date system, styles and shared strings,
// the record layer's checks on every type, size and count, and the way a
// password-protected .xlsb is refused. Crafted workbooks show one point each.

#include "workbook/xlsb/xlsb_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "support/failure_of.hpp"
#include "support/crafted_xls.hpp"
#include "support/crafted_xlsb.hpp"
#include "support/scratch_dir.hpp"
#include "workbook/cells/cell_text.hpp"
#include "workbook/cells/excel_dates.hpp"
#include "workbook/failure.hpp"
#include "workbook/workbook_reader.hpp"
#include "workbook/xlsb/xlsb_worksheet.hpp"

namespace brelvo {
namespace {

using testing::failure_of;

using namespace testing;
using biff12::Body;
using biff12::record;

// Every sheet of the workbook in `bytes`, listed and read as the window does.
void read_all(const std::string& bytes) {
    const ZipPackage package = ZipPackage::open_memory(bytes.data(), bytes.size());
    for (const auto& sheet : list_xlsb_sheets(package)) read_xlsb_sheet(package, sheet);
}

SheetTable read_one(const XlsbBook& book, const std::string& sheet = "S", std::size_t max_cells = kMaxTableCells) {
    const std::string bytes = crafted_xlsb(book);
    return read_xlsb_sheet(ZipPackage::open_memory(bytes.data(), bytes.size()), sheet, max_cells);
}

// Cell formats: 0 General, 1 the built-in date format 14, 2 a custom time
// format (id 164), 3 a custom number format with a quoted "d" (no date).
XlsbBook styled_book(const std::string& cells) {
    XlsbBook book;
    book.formats = {{164, "hh:mm:ss"}, {165, "0.0\" d\""}};
    book.cell_xf_formats = {0, 14, 164, 165};
    book.shared = {"condiviso", "ünïcödé"};
    book.sheets.push_back({"S", xlsb_sheet_part(cells)});
    return book;
}

std::string header_row() {
    return xlsb_row(0) + xlsb_cell(brt::CellSt, 0, Body().wide("Testo")) + xlsb_cell(brt::CellSt, 1, Body().wide("Valore"));
}

double f64_bits(std::uint64_t bits) {
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

TEST(XlsbReader, EveryCellRecordGivesTheValueTheXlsxReaderWould) {
    const std::string tail = formula_tail();
    struct Case {
        const char* what;
        std::string cell;  // a cell record in column 1
        CellValue expected;
    } cases[] = {
        {"RK integer", xlsb_cell(brt::CellRk, 1, Body().u32(rk_int(-42))), std::int64_t{-42}},
        {"RK integer / 100", xlsb_cell(brt::CellRk, 1, Body().u32(rk_int(150) | 0x01)), 1.5},
        {"RK double high bits", xlsb_cell(brt::CellRk, 1, Body().u32(0x3FF80000)), 1.5},
        {"real, integral", xlsb_cell(brt::CellReal, 1, Body().f64(3.0)), std::int64_t{3}},
        {"real beyond 2^53", xlsb_cell(brt::CellReal, 1, Body().f64(1e17)), 1e17},
        {"real decimal", xlsb_cell(brt::CellReal, 1, Body().f64(0.1)), 0.1},
        {"real, date format 14", xlsb_cell(brt::CellReal, 1, Body().f64(44197), 1), serial_to_datetime(44197, false)},
        {"RK, date format 14", xlsb_cell(brt::CellRk, 1, Body().u32(rk_int(44198)), 1), serial_to_datetime(44198, false)},
        {"real, custom time format", xlsb_cell(brt::CellReal, 1, Body().f64(0.5), 2), serial_to_datetime(0.5, false)},
        {"real, quoted d is no date", xlsb_cell(brt::CellReal, 1, Body().f64(2.5), 3), 2.5},
        {"real, style past the list", xlsb_cell(brt::CellReal, 1, Body().f64(2.5), 77), 2.5},
        {"real NaN is empty", xlsb_cell(brt::CellReal, 1, Body().f64(f64_bits(0x7FF8000000000000))), Empty{}},
        {"error #N/A", xlsb_cell(brt::CellError, 1, Body().u8(0x2A)), std::string("#N/A")},
        {"error #DIV/0!", xlsb_cell(brt::CellError, 1, Body().u8(0x07)), std::string("#DIV/0!")},
        {"boolean true", xlsb_cell(brt::CellBool, 1, Body().u8(1)), true},
        {"boolean false", xlsb_cell(brt::CellBool, 1, Body().u8(0)), false},
        {"inline text", xlsb_cell(brt::CellSt, 1, Body().wide(" già  \t")), std::string(" già  \t")},
        {"inline text beyond U+FFFF", xlsb_cell(brt::CellSt, 1, Body().wide("a😀b")), std::string("a😀b")},
        {"lone surrogate", xlsb_cell(brt::CellSt, 1, Body().u32(2).u16(0xD800).u16('x')), std::string("\xEF\xBF\xBDx")},
        {"shared text", xlsb_cell(brt::CellIsst, 1, Body().u32(1)), std::string("ünïcödé")},
        {"rich text, runs skipped", xlsb_cell(brt::CellRString, 1, Body().rich("ricco", true)), std::string("ricco")},
        {"formula text", xlsb_cell(brt::FmlaString, 1, Body().wide("calcolato").bytes + tail), std::string("calcolato")},
        {"formula empty text", xlsb_cell(brt::FmlaString, 1, Body().wide("").bytes + tail), std::string()},
        {"formula number", xlsb_cell(brt::FmlaNum, 1, Body().f64(7.25).bytes + tail), 7.25},
        {"formula date", xlsb_cell(brt::FmlaNum, 1, Body().f64(61).bytes + tail, 1), serial_to_datetime(61, false)},
        {"formula boolean", xlsb_cell(brt::FmlaBool, 1, Body().u8(1).bytes + tail), true},
        {"formula error", xlsb_cell(brt::FmlaError, 1, Body().u8(0x17).bytes + tail), std::string("#REF!")},
        {"blank", xlsb_cell(brt::CellBlank, 1, ""), Empty{}},
    };
    std::string cells = header_row();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        cells += xlsb_row(static_cast<std::uint32_t>(i + 1)) +
                 xlsb_cell(brt::CellSt, 0, Body().wide(cases[i].what)) + cases[i].cell;
    }
    const SheetTable t = read_one(styled_book(cells));
    EXPECT_EQ(t.labels(), (std::vector<std::string>{"Testo", "Valore"}));
    ASSERT_EQ(t.row_count(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(t.value(i, 0), CellValue(std::string(cases[i].what)));
        EXPECT_EQ(t.value(i, 1), cases[i].expected) << cell_text(t.value(i, 1));
    }
}

// Newer versions of Excel write most value cells in their short form,
// without a column: each is the cell after the row's previous one, long or
// short, and a row header starts again from the first column.
TEST(XlsbReader, ShortCellRecordsFollowTheRowsPreviousCell) {
    std::string cells = xlsb_row(0);
    for (std::uint32_t c = 0; c < 9; ++c) cells += xlsb_cell(brt::CellSt, c, Body().wide("H" + std::to_string(c)));
    cells += xlsb_row(1) + xlsb_short_cell(brt::ShortSt, Body().wide("breve")) +   // A
             xlsb_short_cell(brt::ShortRk, Body().u32(rk_int(42))) +                 // B
             xlsb_cell(brt::CellReal, 4, Body().f64(2.5)) +                          // E, a long cell
             xlsb_short_cell(brt::ShortBool, Body().u8(1)) +                         // F
             xlsb_short_cell(brt::ShortError, Body().u8(0x07)) +                     // G
             xlsb_short_cell(brt::ShortIsst, Body().u32(1)) +                        // H
             xlsb_short_cell(brt::ShortReal, Body().f64(44197), 1) +                 // I, a date
             xlsb_short_cell(brt::ShortBlank, "") +                                  // J: blank, no new column
             xlsb_row(2) + xlsb_short_cell(brt::ShortRk, Body().u32(rk_int(7)));    // A again
    const SheetTable t = read_one(styled_book(cells));
    ASSERT_EQ(t.column_count(), 9u);
    ASSERT_EQ(t.row_count(), 2u);
    const std::vector<CellValue> expected = {std::string("breve"), std::int64_t{42}, Empty{}, Empty{}, 2.5, true,
                                             std::string("#DIV/0!"), std::string("ünïcödé"),
                                             serial_to_datetime(44197, false)};
    for (std::size_t c = 0; c < expected.size(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(t.value(0, c), expected[c]) << cell_text(t.value(0, c));
    }
    EXPECT_EQ(t.value(1, 0), CellValue(std::int64_t{7}));
    EXPECT_EQ(t.value(1, 1), CellValue(Empty{}));

    // A short cell past the last column is damage, as a long one is.
    std::string wide = xlsb_row(0) + xlsb_cell(brt::CellBlank, 16383, "") + xlsb_short_cell(brt::ShortRk, Body().u32(0));
    EXPECT_THROW(read_one(styled_book(wide)), WorkbookError);
    // So is one with no room for its value.
    EXPECT_THROW(read_one(styled_book(xlsb_row(0) + xlsb_short_cell(brt::ShortReal, Body().u32(0)))), WorkbookError);
}

TEST(XlsbReader, HeaderCellsBecomeLabelsAndBlanksDoNotWidenTheTable) {
    const std::string cells = xlsb_row(0) + xlsb_cell(brt::CellRk, 0, Body().u32(rk_int(42))) +
                              xlsb_cell(brt::CellIsst, 2, Body().u32(0)) + xlsb_cell(brt::CellSt, 3, Body().wide("condiviso")) +
                              xlsb_cell(brt::CellReal, 4, Body().f64(44197), 1) +
                              // Row 3 (row 2 is left out), and blanks far to the right and below.
                              xlsb_row(2) + xlsb_cell(brt::CellBool, 1, Body().u8(1)) + xlsb_cell(brt::CellBlank, 40, "") +
                              xlsb_row(900) + xlsb_cell(brt::CellBlank, 0, "");
    const SheetTable t = read_one(styled_book(cells));
    EXPECT_EQ(t.labels(), (std::vector<std::string>{"42", "Colonna B", "condiviso", "condiviso (2)", "2021-01-01 00:00:00"}));
    ASSERT_EQ(t.row_count(), 2u);  // the empty row 2, then row 3
    EXPECT_EQ(t.value(0, 1), CellValue(Empty{}));
    EXPECT_EQ(t.value(1, 1), CellValue(true));
}

TEST(XlsbReader, SheetsInOrderHiddenIncludedChartsLeftOutAnd1904Dates) {
    XlsbBook book;
    const std::string cells = xlsb_row(0) + xlsb_cell(brt::CellSt, 0, Body().wide("Data")) + xlsb_row(1) +
                              xlsb_cell(brt::CellReal, 0, Body().f64(1), 1) + xlsb_row(2) +
                              xlsb_cell(brt::CellReal, 0, Body().f64(1.5), 1);
    book.cell_xf_formats = {0, 14};
    book.date1904 = true;
    book.sheets = {{"Visibile", xlsb_sheet_part(cells)},
                   {"Nascosto", xlsb_sheet_part(""), 1},
                   {"Grafico", "", 0, true},
                   {"Molto nascosto [1]", xlsb_sheet_part(""), 2}};
    const std::string bytes = crafted_xlsb(book);
    const ZipPackage package = ZipPackage::open_memory(bytes.data(), bytes.size());
    EXPECT_TRUE(is_xlsb_package(package));
    EXPECT_EQ(list_xlsb_sheets(package), (std::vector<std::string>{"Visibile", "Nascosto", "Molto nascosto [1]"}));
    const SheetTable t = read_xlsb_sheet(package, "Visibile");
    ASSERT_EQ(t.row_count(), 2u);
    EXPECT_EQ(cell_text(t.value(0, 0)), "1904-01-02 00:00:00");
    EXPECT_EQ(cell_text(t.value(1, 0)), "1904-01-02 12:00:00");
    EXPECT_EQ(read_xlsb_sheet(package, "Nascosto").column_count(), 0u);
    for (const char* missing : {"Grafico", "visibile", "Visibile "}) {
        EXPECT_EQ(failure_of([&] { read_xlsb_sheet(package, missing); }),
                  "Foglio \"" + std::string(missing) + "\" non trovato nel file.");
    }
}

// The format comes from the content: the workbook part a package names,
// whatever the file is called; a package with no relationships at all is
// found by Excel's part name.
TEST(XlsbReader, TheFormatIsTheWorkbookPartsNotTheFileName) {
    ScratchDir dir;
    XlsbBook book;
    book.sheets.push_back({"S", xlsb_sheet_part(xlsb_row(0) + xlsb_cell(brt::CellSt, 0, Body().wide("H")))});
    auto parts = xlsb_parts(book);
    const std::string as_xlsx = dir / "named.xlsx";
    write_bytes(as_xlsx, xlsb_zip(parts));
    EXPECT_EQ(list_sheets(as_xlsx), std::vector<std::string>{"S"});
    EXPECT_EQ(read_sheet(as_xlsx, "S").labels(), std::vector<std::string>{"H"});

    parts.erase(std::remove_if(parts.begin(), parts.end(), [](const auto& p) { return p.first == "_rels/.rels"; }),
                parts.end());
    const std::string bare = dir / "bare.xlsb";
    write_bytes(bare, xlsb_zip(parts));
    EXPECT_EQ(list_sheets(bare), std::vector<std::string>{"S"});
}

// Excel saves a workbook with a password as a compound file holding the
// encrypted package, for .xlsb as for .xlsx.
TEST(XlsbReader, APasswordProtectedWorkbookGetsThePasswordMessage) {
    ScratchDir dir;
    const std::string path = dir / "protetto.xlsb";
    write_bytes(path, compound_file("EncryptedPackage", std::string(600, '\x5A')));
    const std::string expected = "Il file è protetto da password: togli la password in Excel (o salvane una copia senza) e riprova.";
    EXPECT_EQ(failure_of([&] { list_sheets(path); }), expected);
    EXPECT_EQ(failure_of([&] { read_sheet(path, "Foglio1"); }), expected);
}

TEST(XlsbReader, DamagedRecordsAreRefusedWithTheDamagedMessage) {
    const std::string ok_row = xlsb_row(1) + xlsb_cell(brt::CellRk, 0, Body().u32(rk_int(1)));
    auto sheet_with = [&](const std::string& cells) { return xlsb_sheet_part(header_row() + cells); };
    // Parts that end inside the sheet data: inside a record, or where a
    // record claims more bytes than the part has left.
    std::string cut = xlsb_sheet_start() + header_row() + ok_row;
    cut.resize(cut.size() - 3);
    const std::string past = xlsb_sheet_start() + header_row() + biff12::varint(brt::CellSt) + biff12::varint(5000) + "ab";
    struct Case {
        const char* what;
        std::string part;   // the worksheet part
        const char* message;
    } cases[] = {
        {"truncated record", cut, "danneggiato"},
        {"size past the part", past, "danneggiato"},
        {"type of three bytes", sheet_with("\x80\x80\x01\x00"), "danneggiato"},
        {"size of five bytes", sheet_with(std::string("\x02\x80\x80\x80\x80\x01", 6)), "danneggiato"},
        {"size beyond any record", sheet_with(biff12::varint(brt::CellSt) + biff12::varint(200u << 20)), "danneggiato"},
        {"text longer than its record", sheet_with(xlsb_row(1) + xlsb_cell(brt::CellSt, 0, Body().u32(1000).u16('a'))), "danneggiato"},
        {"text count of 2^32 - 1", sheet_with(xlsb_row(1) + xlsb_cell(brt::CellSt, 0, Body().u32(0xFFFFFFFF))), "danneggiato"},
        {"short RK", sheet_with(xlsb_row(1) + xlsb_cell(brt::CellRk, 0, "\x01")), "danneggiato"},
        {"short cell header", sheet_with(xlsb_row(1) + record(brt::CellReal, "\x01\x00")), "danneggiato"},
        {"short row header", sheet_with(record(brt::RowHdr, "\x01")), "danneggiato"},
        {"row past the sheet", sheet_with(xlsb_row(1048576) + xlsb_cell(brt::CellBool, 0, "\x01")), "danneggiato"},
        {"column past XFD", sheet_with(xlsb_row(1) + xlsb_cell(brt::CellBool, 16384, "\x01")), "danneggiato"},
        {"cell before any row", xlsb_sheet_part(xlsb_cell(brt::CellBool, 0, "\x01")), "danneggiato"},
        {"shared text past the table", sheet_with(xlsb_row(1) + xlsb_cell(brt::CellIsst, 0, Body().u32(2))),
         "usa un testo condiviso che la cartella di lavoro non contiene"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XlsbBook book = styled_book("");
        book.sheets[0].part = c.part;
        const std::string message = failure_of([&] { read_all(crafted_xlsb(book)); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

TEST(XlsbReader, DamagedWorkbookStylesAndStringPartsAreRefused) {
    const std::string sheet = xlsb_sheet_part(header_row());
    struct Case {
        const char* what;
        const char* part;
        std::string bytes;
    } cases[] = {
        {"short sheet entry", "xl/workbook.bin", record(brt::BundleSh, Body().u32(0).u32(1).wide("rId1"))},
        {"sheet name past its record", "xl/workbook.bin", record(brt::BundleSh, Body().u32(0).u32(1).wide("rId1").u32(99))},
        {"short workbook properties", "xl/workbook.bin", record(brt::WbProp, "\x01")},
        {"shared string past its record", "xl/sharedStrings.bin", record(brt::SstItem, Body().u8(0).u32(40).u16('a'))},
        {"short format", "xl/styles.bin", record(brt::Fmt, "\xA4")},
        {"short cell format", "xl/styles.bin", record(brt::BeginCellXfs, Body().u32(1)) + record(brt::Xf, "\x00\x00")},
        {"workbook cut in a record", "xl/workbook.bin", record(brt::BeginBook, "").substr(0, 1) + "\x99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto parts = xlsb_parts(styled_book(header_row()));
        for (auto& p : parts)
            if (p.first == c.part) p.second = c.bytes;
        const std::string message = failure_of([&] { read_all(xlsb_zip(parts)); });
        EXPECT_NE(message.find("danneggiato"), std::string::npos) << message;
        EXPECT_NE(message.find(c.part), std::string::npos) << message;
    }
}

// Counts and extents a part announces only size reservations, and only
// as far as the part could hold what they announce: a small part claiming
// four billion strings or a million rows is read in a few kilobytes.
TEST(XlsbReader, HugeCountsInASmallPartAllocateNothingBeyondThePart) {
    auto parts = xlsb_parts(styled_book(""));
    const std::string cells = header_row() + xlsb_row(1) + xlsb_cell(brt::CellRk, 1, Body().u32(rk_int(5)));
    for (auto& p : parts) {
        if (p.first == "xl/sharedStrings.bin") {
            p.second = record(brt::BeginSst, Body().u32(0xFFFFFFFF).u32(0xFFFFFFFF)) +
                       record(brt::SstItem, Body().rich("uno")) + record(brt::SstItem, Body().rich("due"));
        } else if (p.first == "xl/styles.bin") {
            p.second = record(brt::BeginFmts, Body().u32(0xFFFFFFFF)) + record(brt::BeginCellXfs, Body().u32(0xFFFFFFFF));
        } else if (p.first.starts_with("xl/worksheets/")) {
            p.second = xlsb_sheet_part(cells, 1048575);
        }
    }
    const std::string bytes = xlsb_zip(parts);
    const ZipPackage package = ZipPackage::open_memory(bytes.data(), bytes.size());
    const SheetTable t = read_xlsb_sheet(package, "S");
    ASSERT_EQ(t.row_count(), 1u);
    EXPECT_EQ(t.value(0, 1), CellValue(std::int64_t{5}));
    EXPECT_LT(t.memory_bytes(), std::size_t{64} << 10);
}

TEST(XlsbReader, ASheetBeyondTheCellLimitIsRefused) {
    const std::string cells = header_row() + xlsb_row(5000) + xlsb_cell(brt::CellBool, 1, "\x01");
    EXPECT_EQ(read_one(styled_book(cells), "S", 20000).row_count(), 5000u);
    EXPECT_EQ(failure_of([&] { read_one(styled_book(cells), "S", 9999); }),
              "Il foglio \"S\" è troppo grande per essere caricato (oltre 9999 celle).");
}

// The table writer of the tests (used by the benchmark and for the fuzz
// seeds) and the reader agree: a table written as Excel writes it, shared
// strings, RK and real numbers, dates and booleans, deflated, reads back
// value for value.
TEST(XlsbReader, AWrittenTableReadsBackValueForValue) {
    const std::vector<std::vector<CellValue>> rows{
        {std::string("codice"), std::string("quantità"), std::string("prezzo"), std::string("data"), std::string("ok")},
        {std::string(" AB-1 "), std::int64_t{-536870912}, 0.1, DateTime{45292.75}, true},
        {std::string("AB-1"), std::int64_t{536870912}, 1e300, Empty{}, false},
        {Empty{}, std::int64_t{-7}, Empty{}, DateTime{61}, Empty{}},
    };
    const std::string bytes = xlsb_table("Listino", rows, true);
    const ZipPackage package = ZipPackage::open_memory(bytes.data(), bytes.size());
    ASSERT_EQ(list_xlsb_sheets(package), std::vector<std::string>{"Listino"});
    const SheetTable t = read_xlsb_sheet(package, "Listino");
    ASSERT_EQ(t.column_count(), 5u);
    ASSERT_EQ(t.row_count(), 3u);
    EXPECT_EQ(t.label(1), "quantità");
    for (std::size_t r = 1; r < rows.size(); ++r)
        for (std::size_t c = 0; c < 5; ++c) EXPECT_EQ(t.value(r - 1, c), rows[r][c]) << r << "," << c;
}

// A source that hands over a few bytes at a time, as an inflating part may.
class Trickle final : public ByteSource {
public:
    Trickle(const std::string& bytes, std::size_t step) : bytes_(bytes), step_(step) {}
    std::size_t read(char* dst, std::size_t n) override {
        const std::size_t k = std::min({n, step_, bytes_.size() - pos_});
        std::memcpy(dst, bytes_.data() + pos_, k);
        pos_ += k;
        return k;
    }

private:
    const std::string& bytes_;
    std::size_t step_;
    std::size_t pos_ = 0;
};

// Records cross the reader's buffer wherever the bytes happen to come: a
// part of some 200 KiB read whole, a byte at a time, and in odd pieces,
// gives the same table.
TEST(XlsbReader, RecordsAcrossPiecesOfThePartReadTheSame) {
    std::string cells = header_row();
    for (std::uint32_t r = 1; r <= 6000; ++r) {
        cells += xlsb_row(r) + xlsb_cell(brt::CellSt, 0, Body().wide("codice-" + std::to_string(r))) +
                 xlsb_cell(brt::CellReal, 1, Body().f64(r / 8.0));
    }
    const std::string part = xlsb_sheet_part(cells, 6000);
    ASSERT_GT(part.size(), std::size_t{200} << 10);
    const StyleFormats styles;
    const WorksheetContext context{styles, false, 0};
    auto read = [&](std::size_t step) {
        Trickle source(part, step);
        TableFiller filler("S", kMaxTableCells);
        read_xlsb_worksheet(source, part.size(), "sheet1.bin", context, filler);
        EXPECT_EQ(filler.header().size(), 2u);
        return SheetTable(filler.table());
    };
    const SheetTable whole = read(part.size());
    ASSERT_EQ(whole.row_count(), 6000u);
    EXPECT_EQ(whole.value(5999, 0), CellValue(std::string("codice-6000")));
    EXPECT_EQ(whole.value(5999, 1), CellValue(std::int64_t{750}));
    EXPECT_EQ(whole.value(2, 1), CellValue(0.375));
    for (std::size_t step : {1u, 7u, 4093u, 65537u}) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(read(step) == whole);
    }
    // A part longer than its declared size is damage, not more cells.
    Trickle source(part, 4096);
    TableFiller filler("S", kMaxTableCells);
    EXPECT_NE(failure_of([&] { read_xlsb_worksheet(source, part.size() / 2, "sheet1.bin", context, filler); })
                  .find("danneggiato"),
              std::string::npos);
}

// Whatever the damage to the records, a read ends in a table or a
// refusal: every prefix of the worksheet part, and every byte changed
// (the package itself kept sound, so that the records are what is read).
TEST(XlsbReader, EveryCutAndEveryChangedByteOfAPartIsReadOrRefused) {
    const std::string tail = formula_tail();
    const std::string cells = header_row() + xlsb_row(1) + xlsb_cell(brt::CellIsst, 0, Body().u32(1)) +
                              xlsb_cell(brt::CellRk, 1, Body().u32(rk_int(9))) + xlsb_row(2) +
                              xlsb_cell(brt::CellRString, 0, Body().rich("r", true)) +
                              xlsb_cell(brt::FmlaNum, 1, Body().f64(44197).bytes + tail, 1) + xlsb_row(3) +
                              xlsb_cell(brt::FmlaString, 1, Body().wide("f").bytes + tail);
    const XlsbBook book = styled_book(cells);
    for (const char* target : {"xl/worksheets/sheet1.bin", "xl/workbook.bin", "xl/sharedStrings.bin", "xl/styles.bin"}) {
        SCOPED_TRACE(target);
        const auto parts = xlsb_parts(book);
        const auto found = std::find_if(parts.begin(), parts.end(), [&](const auto& p) { return p.first == target; });
        ASSERT_NE(found, parts.end());
        const std::string original = found->second;
        std::size_t read = 0, refused = 0;
        auto attempt = [&](const std::string& bytes) {
            auto changed = parts;
            for (auto& p : changed)
                if (p.first == target) p.second = bytes;
            try {
                read_all(xlsb_zip(changed));
                ++read;
            } catch (const WorkbookError& e) {
                EXPECT_GT(std::string(e.what()).size(), 20u);
                ++refused;
            }
        };
        for (std::size_t n = 0; n < original.size(); ++n) attempt(original.substr(0, n));
        for (std::size_t i = 0; i < original.size(); ++i) {
            std::string changed = original;
            changed[i] = static_cast<char>(changed[i] ^ 0xFF);
            attempt(changed);
        }
        EXPECT_GT(read, 0u);
        EXPECT_GT(refused, 0u);
    }
}

}  // namespace
}  // namespace brelvo
