#include "workbook/write/workbook_writer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <utility>

#include "support/failure_of.hpp"
#include "support/python_with_openpyxl.hpp"
#include "support/scratch_dir.hpp"
#include "support/test_tables.hpp"
#include "support/writer_round_trip.hpp"
#include "workbook/cells/cell_text.hpp"
#include "workbook/failure.hpp"
#include "workbook/sheet_table.hpp"
#include "workbook/workbook_reader.hpp"
#include "workbook/write/write_messages.hpp"

namespace brelvo {
namespace {

using testing::failure_of;

using testing::in_child;
using testing::read_bytes;
using testing::ScratchDir;
using testing::write_bytes;

// ---- an independent reader: openpyxl ---------------------------------------

using testing::python_with_openpyxl;

std::string unhex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

DateTime parse_iso(const std::string& s, bool time_only) {
    int y = 1899, mo = 12, d = 30, h = 0, mi = 0;
    double sec = 0;
    if (time_only)
        std::sscanf(s.c_str(), "%d:%d:%lf", &h, &mi, &sec);
    else
        std::sscanf(s.c_str(), "%d-%d-%dT%d:%d:%lf", &y, &mo, &d, &h, &mi, &sec);
    return from_civil(y, mo, d, h, mi, sec);
}

// openpyxl reads a number written without a point or exponent as a Python
// int of any size; beyond 64 bits it stands for the double it was written from.
CellValue whole_or_decimal(const std::string& digits) {
    std::int64_t v = 0;
    const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (res.ec == std::errc() && res.ptr == digits.data() + digits.size()) return v;
    return std::strtod(digits.c_str(), nullptr);
}

// Every non-empty cell of the first worksheet, as openpyxl reads it.
Grid read_with_openpyxl(const std::string& python, const std::string& xlsx, const ScratchDir& dir) {
    const std::string out = dir / "openpyxl.txt";
    const std::string cmd = python + " " BRELVO_TEST_DIR "/workbook/write/dump_xlsx_cells.py '" + xlsx + "' > '" + out + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    Grid grid;
    std::istringstream lines(read_bytes(out));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream f(line);
        std::size_t r, c;
        std::string type, payload;
        f >> r >> c >> type;
        std::getline(f >> std::ws, payload);
        CellValue v;
        if (type == "s") v = unhex(payload);
        else if (type == "i") v = whole_or_decimal(payload);
        else if (type == "f") v = std::strtod(payload.c_str(), nullptr);
        else if (type == "d") v = parse_iso(payload, false);
        else if (type == "t") v = parse_iso(payload, true);
        else if (type == "b") v = payload == "1";
        else ADD_FAILURE() << "unexpected cell from openpyxl: " << line;
        grid[{r, c}] = v;
    }
    return grid;
}

TEST(WriteTable, ReadsBackIdenticallyWithOpenpyxl) {
    const std::string python = python_with_openpyxl();
    if (python.empty()) GTEST_SKIP() << "python3 with openpyxl is not installed (Debian package python3-openpyxl)";
    ScratchDir dir;
    const RoundTripTable t = round_trip_table();
    const std::string path = dir / "round trip è.xlsx";
    write_table(path, t.table);
    expect_same_grid(read_with_openpyxl(python, path, dir), t.expected);
}

// The table as a grid: the labels as row 0, then the non-empty cells.
Grid grid_of(const SheetTable& t) {
    Grid grid;
    for (std::size_t c = 0; c < t.column_count(); ++c) grid[{0, c}] = t.label(c);
    for (std::size_t r = 0; r < t.row_count(); ++r)
        for (std::size_t c = 0; c < t.column_count(); ++c)
            if (t.kind(r, c) != CellKind::Empty) grid[{r + 1, c}] = t.value(r, c);
    return grid;
}

TEST(WriteTable, ReadsBackIdenticallyWithTheProgramsReader) {
    ScratchDir dir;
    const RoundTripTable t = round_trip_table();
    const std::string path = dir / "round trip.xlsx";
    write_table(path, t.table);
    EXPECT_EQ(list_sheets(path), std::vector<std::string>{"Risultato"});
    const SheetTable back = read_sheet(path, "Risultato");
    EXPECT_EQ(back.row_count(), t.table.row_count());
    expect_same_grid(grid_of(back), t.expected);
    expect_exact_datetimes(grid_of(back), t.expected);
}

TEST(WriteTable, TableWithoutRowsGivesTheHeaderRowAlone) {
    ScratchDir dir;
    SheetTable t;
    t.add_column("Codice");
    t.add_column("Prezzo");
    write_table(dir / "vuota.xlsx", t);
    const SheetTable back = read_sheet(dir / "vuota.xlsx", "Risultato");
    EXPECT_EQ(back.labels(), t.labels());
    EXPECT_EQ(back.row_count(), 0u);
    const std::string python = python_with_openpyxl();
    if (python.empty()) GTEST_SKIP() << "python3 with openpyxl is not installed (Debian package python3-openpyxl)";
    expect_same_grid(read_with_openpyxl(python, dir / "vuota.xlsx", dir),
                     Grid{{{0, 0}, std::string("Codice")}, {{0, 1}, std::string("Prezzo")}});
}

// The number a cell of either reader's grid holds, or NaN when it holds none.
double number_in(const Grid& grid, std::size_t row) {
    const auto it = grid.find({row, 0});
    if (it == grid.end()) return std::numeric_limits<double>::quiet_NaN();
    if (const auto* d = std::get_if<double>(&it->second)) return *d;
    if (const auto* w = std::get_if<std::int64_t>(&it->second)) return static_cast<double>(*w);
    return std::numeric_limits<double>::quiet_NaN();
}

// Doubles from random bit patterns cover every exponent, subnormals
// included, and short decimals the common case: each one reads back as
// exactly the same double, with both readers.
TEST(WriteTable, RandomDoublesReadBackExactly) {
    std::mt19937_64 gen(20261216);
    std::vector<double> values;
    while (values.size() < 20000) {
        const double v = values.size() % 2 ? std::bit_cast<double>(gen())
                                           : static_cast<double>(static_cast<std::int64_t>(gen() % 2000001) - 1000000) / 100.0;
        if (std::isfinite(v) && v != 0.0) values.push_back(v);
    }
    SheetTable t;
    t.add_column("x");
    for (const double v : values) t.set_decimal(t.append_row(), 0, v);
    ScratchDir dir;
    const std::string path = dir / "numeri.xlsx";
    write_table(path, t);

    const auto expect_exact = [&](const Grid& grid, const char* reader) {
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < values.size(); ++i)
            if (number_in(grid, i + 1) != values[i] && ++wrong <= 5)
                ADD_FAILURE() << reader << ": row " << i + 2 << " should hold " << std::hexfloat << values[i];
        EXPECT_EQ(wrong, 0u) << reader;
    };
    expect_exact(grid_of(read_sheet(path, "Risultato")), "the program's reader");
    const std::string python = python_with_openpyxl();
    if (python.empty()) GTEST_SKIP() << "python3 with openpyxl is not installed (Debian package python3-openpyxl)";
    expect_exact(read_with_openpyxl(python, path, dir), "openpyxl");
}

// Under a locale with a decimal comma, printf writes "0,5": numbers must
// still be written with a point.
TEST(WriteTable, NumbersIgnoreTheNumericLocale) {
    const std::string python = python_with_openpyxl();
    if (python.empty()) GTEST_SKIP() << "python3 with openpyxl is not installed (Debian package python3-openpyxl)";
    ScratchDir dir;
    // A locale with only a numeric category, as Italian has it (quick to build).
    write_bytes(dir / "comma.src", "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3\nEND LC_NUMERIC\n");
    const std::string cmd = "localedef -c -i '" + (dir / "comma.src") + "' -f UTF-8 '" + (dir / "comma.UTF-8") +
                            "' >/dev/null 2>&1";
    (void)std::system(cmd.c_str());  // warns, and fails, about the categories left out
    const std::string path = dir / "locale.xlsx";
    const std::string report = in_child([&] {
        setenv("LOCPATH", dir.path().c_str(), 1);
        if (!setlocale(LC_NUMERIC, "comma.UTF-8")) return std::string("no locale");
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 0.5);
        if (std::string(probe) != "0,5") return std::string("no locale");
        SheetTable t;
        t.add_column("x");
        t.set_decimal(t.append_row(), 0, 0.5);
        t.set_datetime(t.append_row(), 0, from_civil(2024, 5, 6, 12));
        write_table(path, t);
        return std::string("written");
    });
    if (report == "no locale") GTEST_SKIP() << "cannot build a decimal-comma locale with localedef";
    ASSERT_EQ(report, "written");
    expect_same_grid(read_with_openpyxl(python, path, dir), Grid{{{0, 0}, std::string("x")},
                                                                 {{1, 0}, 0.5},
                                                                 {{2, 0}, from_civil(2024, 5, 6, 12)}});
}

// ---- the ZIP container -----------------------------------------------------------

std::uint32_t le(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b.at(at + static_cast<std::size_t>(i)));
    return v;
}

// Problems with ZIP64 in an archive's records, one line each: a ZIP64 end
// record, a ZIP64 extra field (id 1) or "version needed" 4.5 in a central
// or local header. Some Excel versions warn about them in an ordinary file.
std::string zip64_traces(const std::string& b) {
    std::string found;
    const std::size_t end = b.size() - 22;  // no archive comment
    if (le(b, end, 4) != 0x06054b50) return "no end of central directory record\n";
    if (end >= 20 && le(b, end - 20, 4) == 0x07064b50) found += "ZIP64 end record locator\n";
    const auto extra_has_zip64 = [&](std::size_t at, std::size_t len) {
        for (std::size_t p = at; p + 4 <= at + len; p += 4 + le(b, p + 2, 2))
            if (le(b, p, 2) == 1) return true;
        return false;
    };
    std::size_t cd = le(b, end + 16, 4);
    for (std::uint32_t i = 0, n = le(b, end + 10, 2); i < n; ++i) {
        if (le(b, cd, 4) != 0x02014b50) return found + "bad central directory\n";
        const std::size_t name = le(b, cd + 28, 2), extra = le(b, cd + 30, 2), comment = le(b, cd + 32, 2);
        const std::string entry = b.substr(cd + 46, name);
        if (le(b, cd + 6, 2) >= 45 || extra_has_zip64(cd + 46 + name, extra)) found += "central " + entry + "\n";
        const std::size_t local = le(b, cd + 42, 4);
        if (le(b, local, 4) != 0x04034b50) return found + "bad local header of " + entry + "\n";
        if (le(b, local + 4, 2) >= 45 || extra_has_zip64(local + 30 + le(b, local + 26, 2), le(b, local + 28, 2)))
            found += "local " + entry + "\n";
        cd += 46 + name + extra + comment;
    }
    return found;
}

TEST(WriteTable, AnOrdinaryFileHasNoZip64Records) {
    ScratchDir dir;
    const std::string path = dir / "out.xlsx";
    write_table(path, round_trip_table().table);
    const std::string bytes = read_bytes(path);
    ASSERT_GT(bytes.size(), 22u);
    EXPECT_EQ(zip64_traces(bytes), "");
    EXPECT_NE(bytes.find("xl/worksheets/sheet1.xml"), std::string::npos);

    // The check itself sees ZIP64 records where they are.
    const std::string python = python_with_openpyxl();
    if (python.empty()) return;
    const std::string zip64 = dir / "zip64.zip";
    const std::string cmd = python +
                            " -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1], \"w\"); "
                            "f = z.open(\"a.xml\", \"w\", force_zip64=True); f.write(b\"x\"); f.close(); z.close()' '" +
                            zip64 + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_NE(zip64_traces(read_bytes(zip64)).find("local a.xml"), std::string::npos);
}

// ---- another spreadsheet program: LibreOffice -----------------------------------

// The LibreOffice program, or "" when it is not installed.
std::string soffice() {
    for (const char* candidate : {"/usr/bin/soffice", "/usr/bin/libreoffice", "/usr/lib/libreoffice/program/soffice"})
        if (access(candidate, X_OK) == 0) return candidate;
    return "";
}

// LibreOffice opens the package and sees every cell as written: texts
// (inline strings), numbers, dates in their formats, booleans.
TEST(WriteTable, OpensInLibreOffice) {
    const std::string program = soffice();
    if (program.empty()) GTEST_SKIP() << "LibreOffice is not installed (Debian package libreoffice-calc-nogui)";
    ScratchDir dir;
    SheetTable t;
    for (const char* label : {"Codice", "Descrizione", "Prezzo", "Data", "Ora", "Attivo"}) t.add_column(label);
    for (std::int64_t i = 0; i < 3; ++i) {
        const auto r = t.append_row();
        t.set_whole(r, 0, i);
        t.set_text(r, 1, "articolo & <" + std::to_string(i) + ">");
        t.set_decimal(r, 2, 0.1 + static_cast<double>(i));
        t.set_datetime(r, 3, from_civil(2024, 2, 27 + static_cast<int>(i)));
        t.set_datetime(r, 4, from_civil(1899, 12, 30, 8 + static_cast<int>(i), 30));
        t.set_boolean(r, 5, i % 2 == 1);
    }
    const std::string path = dir / "out.xlsx";
    write_table(path, t);
    // A profile of its own, so that no other LibreOffice instance is in the way.
    const std::string cmd = "cd '" + dir.path().string() + "' && HOME='" + dir.path().string() + "' '" + program +
                            "' -env:UserInstallation=file://" + dir.path().string() +
                            "/profile --headless --convert-to csv --outdir '" + dir.path().string() + "/csv' '" +
                            path + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    // Under an English locale LibreOffice shows a time as "08:30:00 AM".
    std::string csv = read_bytes(dir / "csv/out.csv");
    for (std::size_t at; (at = csv.find(" AM,")) != std::string::npos;) csv.erase(at, 3);
    EXPECT_EQ(csv,
              "Codice,Descrizione,Prezzo,Data,Ora,Attivo\n"
              "0,articolo & <0>,0.1,2024-02-27,08:30:00,FALSE\n"
              "1,articolo & <1>,1.1,2024-02-28,09:30:00,TRUE\n"
              "2,articolo & <2>,2.1,2024-02-29,10:30:00,FALSE\n");
}

// ---- how the sheet opens: header and columns -----------------------------------

// A result as a user reads it: codes, a long description, prices, dates,
// date-times, times, booleans and long whole numbers, every cell filled, so
// that a text too wide for its column is cut by its neighbour rather than
// spilling over it.
SheetTable layout_table() {
    SheetTable t;
    for (const char* label : {"Codice", "Descrizione", "Prezzo", "Data", "Aggiornato", "Ora", "Attivo", "Pezzi"})
        t.add_column(label);
    for (int i = 0; i < 3; ++i) {
        const auto r = t.append_row();
        t.set_text(r, 0, "IT-010" + std::to_string(i));
        t.set_text(r, 1, "Descrizione lunga dell'articolo numero " + std::to_string(i));
        t.set_decimal(r, 2, 1234567.25 + i);
        t.set_datetime(r, 3, from_civil(2024, 2, 27 + i));
        t.set_datetime(r, 4, from_civil(2024, 12, 28, 23, 59, 50 + i));
        t.set_datetime(r, 5, from_civil(1899, 12, 30, 8 + i, 30));
        t.set_boolean(r, 6, i % 2 == 1);
        t.set_whole(r, 7, 12345678901 + i);
    }
    return t;
}

// What each cell of layout_table() shows, as a spreadsheet program prints it.
std::vector<std::string> layout_table_shown() {
    std::vector<std::string> shown;
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        char time[16];
        std::snprintf(time, sizeof time, "%02d:30:00", 8 + i);
        for (const std::string& s : {"IT-010" + n, "Descrizione lunga dell'articolo numero " + n,
                                     std::to_string(1234567 + i) + ".25", "2024-02-2" + std::to_string(7 + i),
                                     "2024-12-28 23:59:5" + n, std::string(time), std::to_string(12345678901 + i)})
            shown.push_back(s);
    }
    return shown;
}

// openpyxl sees the frozen pane below row 1, the autofilter over the header
// and every row with the hidden name Excel expects for it, the header alone
// in bold, and each column as wide as its widest content: the description
// its 40 characters, the dates their format's 10 and 19, the times 8, the
// 11-digit whole numbers 11, the short columns their bold label and filter
// button; and nothing to warn about.
TEST(WriteTable, OpensWithABoldFrozenFilteredHeaderAndReadableColumnsInOpenpyxl) {
    const std::string python = python_with_openpyxl();
    if (python.empty()) GTEST_SKIP() << "python3 with openpyxl is not installed (Debian package python3-openpyxl)";
    ScratchDir dir;
    const std::string path = dir / "layout.xlsx", out = dir / "layout.txt";
    write_table(path, layout_table());
    const std::string cmd = python + " " BRELVO_TEST_DIR "/workbook/write/dump_xlsx_layout.py '" + path + "' > '" + out + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_EQ(read_bytes(out),
              "freeze A2\n"
              "filter A1:H4\n"
              "filter_name Risultato!$A$1:$H$4 hidden=1 sheet=0\n"
              "bold 1 1 1 1 1 1 1 1 / 0 0 0 0 0 0 0 0\n"
              "width A 10.7109375\n"
              "width B 40.7109375\n"
              "width C 10.7109375\n"
              "width D 10.7109375\n"
              "width E 19.7109375\n"
              "width F 8.7109375\n"
              "width G 10.7109375\n"
              "width H 11.7109375\n");
}

// A table with some cells styled as changed, of every kind a change can
// show: a text, a blank, a date, a date-time, a time, a number, a boolean.
class StyledTable final : public TableView {
public:
    StyledTable() {
        table_ = testing::make_table({"Testo", "Numero", "Quando"},
                                     {{std::string("a"), std::int64_t{1}, from_civil(2024, 1, 31)},
                                      {Empty{}, 2.5, from_civil(2024, 1, 31, 10, 20, 30)},
                                      {true, Empty{}, from_civil(1899, 12, 30, 6, 0, 0)}});
    }
    std::size_t row_count() const override { return table_.row_count(); }
    std::size_t column_count() const override { return table_.column_count(); }
    std::string_view column_label(std::size_t c) const override { return table_.column_label(c); }
    CellKind kind(std::size_t r, std::size_t c) const override { return table_.kind(r, c); }
    std::string_view text(std::size_t r, std::size_t c) const override { return table_.text(r, c); }
    std::int64_t whole(std::size_t r, std::size_t c) const override { return table_.whole(r, c); }
    double decimal(std::size_t r, std::size_t c) const override { return table_.decimal(r, c); }
    DateTime datetime(std::size_t r, std::size_t c) const override { return table_.datetime(r, c); }
    bool boolean(std::size_t r, std::size_t c) const override { return table_.boolean(r, c); }
    bool has_cell_styles() const override { return true; }
    CellStyle cell_style(std::size_t r, std::size_t c) const override {
        // Everything but the first row's number and the last row's blank number.
        return (r == 0 && c == 1) || (r == 2 && c == 1) ? CellStyle::Plain : CellStyle::Changed;
    }

private:
    SheetTable table_;
};

// Several sheets in one workbook, in their order, each with the header
// bold, frozen and filtered, the first one shown; the changed cells, and
// those alone, filled (a blank one too), dates keeping their formats. A
// workbook without changed cells gets no fill at all in its styles part,
// so the one-table results stay as they were.
TEST(WriteWorkbook, SeveralSheetsWithChangedCellsFilledInOpenpyxl) {
    const std::string python = python_with_openpyxl();
    if (python.empty()) GTEST_SKIP() << "python3 with openpyxl is not installed (Debian package python3-openpyxl)";
    ScratchDir dir;
    const StyledTable styled;
    const SheetTable plain = testing::make_table({"K", "V"}, {{std::string("x"), std::int64_t{1}}});
    const SheetTable header_only = testing::make_table({"Solo"}, {});
    const std::string path = dir / "fogli.xlsx", out = dir / "fogli.txt";
    write_workbook(path, {{"Riepilogo", &plain}, {"Modificati", &styled}, {"Vuoto", &header_only}});
    const std::string dump = python + " " BRELVO_TEST_DIR "/workbook/write/dump_xlsx_sheets.py '";
    ASSERT_EQ(std::system((dump + path + "' > '" + out + "'").c_str()), 0);
    EXPECT_EQ(read_bytes(out),
              "sheet Riepilogo selected=1 freeze=A2 filter=A1:B2 bold=11\n"
              "sheet Modificati selected=0 freeze=A2 filter=A1:C4 bold=111\n"
              "fill A2 FFEB9C General\n"
              "fill C2 FFEB9C yyyy-mm-dd\n"
              "fill A3 FFEB9C General\n"
              "fill B3 FFEB9C General\n"
              "fill C3 FFEB9C yyyy-mm-dd hh:mm:ss\n"
              "fill A4 FFEB9C General\n"
              "fill C4 FFEB9C hh:mm:ss\n"
              "sheet Vuoto selected=0 freeze=A2 filter=A1 bold=1\n"
              "fills 3\n");
    for (const char* name : {"Riepilogo", "Modificati", "Vuoto"}) EXPECT_NO_THROW(read_sheet(path, name)) << name;

    const std::string single = dir / "uno.xlsx";
    write_table(single, plain);
    ASSERT_EQ(std::system((dump + single + "' > '" + out + "'").c_str()), 0);
    EXPECT_EQ(read_bytes(out), "sheet Risultato selected=1 freeze=A2 filter=A1:B2 bold=11\nfills 2\n");
}

// LibreOffice's own view of the file: the pane frozen below row 1, the
// header in bold and row 2 not, the autofilter over A1:H4; and printed as
// it lays the sheet out, every date, time, number and text shows whole,
// where a column too narrow shows "###" or cuts the text.
TEST(WriteTable, OpensWithABoldFrozenFilteredHeaderAndReadableColumnsInLibreOffice) {
    const std::string program = soffice();
    if (program.empty()) GTEST_SKIP() << "LibreOffice is not installed (Debian package libreoffice-calc-nogui)";
    ScratchDir dir;
    const std::string path = dir / "layout.xlsx", report = dir / "report.txt";
    write_table(path, layout_table());
    const std::string cmd = "SOFFICE='" + program + "' " BRELVO_TEST_DIR "/workbook/write/libreoffice_layout.sh '" +
                            path + "' '" + dir.path().string() + "' > '" + report + "' 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_EQ(status, 0) << cmd << "\n" << read_bytes(report);
    EXPECT_EQ(read_bytes(report),
              "frozen True 1 0\n"
              "bold 150 150 150 150 150 150 150 150 / 100 100 100 100 100 100 100 100\n"
              "autofilter True 0 0 7 3\n");

    if (access("/usr/bin/pdftotext", X_OK) != 0)
        GTEST_SKIP() << "pdftotext is not installed (Debian package poppler-utils): the printed widths are not checked";
    const std::string text = dir / "layout.txt";
    const std::string to_text = "pdftotext -layout '" + (dir / "layout.pdf") + "' '" + text + "'";
    ASSERT_EQ(std::system(to_text.c_str()), 0) << to_text;
    const std::string printed = read_bytes(text);
    EXPECT_EQ(printed.find("###"), std::string::npos) << printed;
    for (const std::string& shown : layout_table_shown())
        EXPECT_NE(printed.find(shown), std::string::npos) << "not shown whole: " << shown << "\n" << printed;
}

// ---- refusals before anything is written -------------------------------------

// A table of any shape without storage: Empty cells, except one text.
class FakeTable final : public TableView {
public:
    FakeTable(std::size_t rows, std::size_t cols) : rows_(rows), cols_(cols) {}
    std::string label = "a";
    std::size_t text_row = 0, text_col = 0;
    std::string text_value;

    std::size_t row_count() const override { return rows_; }
    std::size_t column_count() const override { return cols_; }
    std::string_view column_label(std::size_t) const override { return label; }
    CellKind kind(std::size_t r, std::size_t c) const override {
        return !text_value.empty() && r == text_row && c == text_col ? CellKind::Text : CellKind::Empty;
    }
    std::string_view text(std::size_t, std::size_t) const override { return text_value; }
    std::int64_t whole(std::size_t, std::size_t) const override { return 0; }
    double decimal(std::size_t, std::size_t) const override { return 0; }
    DateTime datetime(std::size_t, std::size_t) const override { return {}; }
    bool boolean(std::size_t, std::size_t) const override { return false; }

private:
    std::size_t rows_, cols_;
};

std::string repeat(std::string_view unit, std::size_t n) {
    std::string s;
    s.reserve(unit.size() * n);
    for (std::size_t i = 0; i < n; ++i) s += unit;
    return s;
}

TEST(WriteTable, RefusesWhatAWorksheetCannotHoldBeforeWriting) {
    struct Case {
        const char* what;
        FakeTable table;
        const char* message_part;
    };
    std::vector<Case> cases;
    cases.push_back({"rows", FakeTable(1'048'576, 1), "1.048.575"});
    cases.push_back({"columns", FakeTable(0, 16'385), "16.384"});
    FakeTable long_text(3, 2);
    long_text.text_row = 2, long_text.text_col = 1, long_text.text_value = repeat("a", 32'768);
    cases.push_back({"text", long_text, "cella B4"});
    FakeTable emoji(1, 1);
    emoji.text_value = repeat("😀", 16'384);  // 16,384 code points but 32,768 UTF-16 units
    cases.push_back({"emoji", emoji, "32.768 caratteri"});
    FakeTable controls(1, 1);
    controls.text_value = repeat("\x01", 5'000);  // 5,000 characters, 35,000 once escaped
    cases.push_back({"control characters", controls, "caratteri di controllo"});
    FakeTable label(0, 3);
    label.label = repeat("é", 32'768);
    cases.push_back({"label", label, "intestazione della colonna A"});

    ScratchDir dir;
    const std::string target = dir / "out.xlsx";
    write_bytes(target, "previous content");
    for (const auto& c : cases) {
        try {
            write_table(target, c.table);
            ADD_FAILURE() << c.what << ": not refused";
        } catch (const WorkbookError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << c.what << ": " << e.what();
        }
        EXPECT_EQ(read_bytes(target), "previous content") << c.what;
        EXPECT_EQ(dir.listing(), "out.xlsx;") << c.what;
    }
}

// A stored table knows its longest text: one too long among short ones is
// still found, and refused before anything is written.
TEST(WriteTable, RefusesAStoredTablesOneTooLongText) {
    SheetTable t;
    t.add_column("Codice");
    t.add_column("Descrizione");
    for (int i = 0; i < 5; ++i) t.set_text(t.append_row(), 0, "C" + std::to_string(i));
    t.set_text(2, 1, repeat("a", 32'768));
    ASSERT_EQ(t.longest_text(), std::optional<std::size_t>(32'768));
    ScratchDir dir;
    const std::string message = testing::failure_of([&] { write_table(dir / "out.xlsx", t); });
    EXPECT_NE(message.find("cella B4"), std::string::npos) << message;
    EXPECT_EQ(dir.listing(), "");
}

TEST(WriteTable, AcceptsATextOfExactlyTheLimit) {
    ScratchDir dir;
    FakeTable t(1, 1);
    t.text_value = repeat("😀", 16'383) + "a";  // 32,767 UTF-16 units
    EXPECT_NO_THROW(write_table(dir / "limit.xlsx", t));
}

// ---- write failures -------------------------------------------------------------

SheetTable small_table(std::size_t rows) {
    SheetTable t;
    t.add_column("Codice");
    t.add_column("Descrizione");
    t.add_column("Prezzo");
    for (std::size_t i = 0; i < rows; ++i) {
        const auto r = t.append_row();
        t.set_whole(r, 0, static_cast<std::int64_t>(i));
        t.set_text(r, 1, "articolo numero " + std::to_string(i * 7919));
        t.set_decimal(r, 2, static_cast<double>(i) * 0.37);
    }
    return t;
}

// A write, failed or not, leaves nothing in the folder but the target
// "out.xlsx": empty when so, else a bracketed note of what is there.
std::string stray_files_note(const std::filesystem::path& folder) {
    std::string names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names += e.path().filename().string() + ";";
    return names == "out.xlsx;" ? "" : " [folder holds " + names + "]";
}

std::string failure_of(const std::string& path, const TableView& t) {
    return testing::failure_of([&] { write_table(path, t); });
}

TEST(WriteTable, ReportsAnUnusablePathWithoutCreatingAnything) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "cartella");
    write_bytes(dir / "file.txt", "x");
    struct Case {
        std::string path, message_part;
    } cases[] = {
        {dir / "manca/out.xlsx", folder_missing_reason(dir / "manca")},
        {dir / "cartella", output_path_is_folder_message(dir / "cartella")},
        {dir / "cartella/", output_path_is_folder_message(dir / "cartella/")},
        {dir / "file.txt/out.xlsx", output_folder_not_folder_message(dir / "file.txt/out.xlsx", dir / "file.txt")},
        {"", empty_output_path_message()},
    };
    for (const auto& c : cases) {
        const std::string message = failure_of(c.path, small_table(3));
        EXPECT_NE(message.find(c.message_part), std::string::npos) << c.path << ": " << message;
    }
    EXPECT_EQ(dir.listing(), "cartella;file.txt;");
    EXPECT_EQ(dir.listing(dir.path() / "cartella"), "");
}

TEST(WriteTable, ReplacesAnExistingFile) {
    ScratchDir dir;
    const std::string target = dir / "out.xlsx";
    write_bytes(target, "previous content");
    write_table(target, small_table(10));
    const std::string bytes = read_bytes(target);
    EXPECT_EQ(bytes.substr(0, 2), "PK");
    EXPECT_EQ(dir.listing(), "out.xlsx;");
}

// Replacing through a link: the link stays the same link, and the file it
// leads to, in another folder, becomes the workbook with the permissions it
// had; nothing is left behind in either folder.
TEST(WriteTable, ReplacesTheFileALinkLeadsToKeepingItsPermissions) {
    ScratchDir dir;
    const std::filesystem::path mine = dir.path() / "miei", shared = dir.path() / "condivisi";
    std::filesystem::create_directory(mine);
    std::filesystem::create_directory(shared);
    const std::string file = (shared / "listino.xlsx").string(), link = (mine / "out.xlsx").string();
    write_bytes(file, "previous content");
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    std::filesystem::create_symlink("../condivisi/listino.xlsx", link);

    write_table(link, small_table(10));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), "../condivisi/listino.xlsx");
    EXPECT_EQ(read_sheet(file, "Risultato").row_count(), 10u);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.listing(mine), "out.xlsx;");
    EXPECT_EQ(dir.listing(shared), "listino.xlsx;");
}

// A table that, while the writer reads its cells, notes the permissions of
// every file in `folder` but the target, the first time there is one: the
// writer checks the cells before anything is written, then generates the
// worksheet once the package frame is on disk.
class WatchedTable final : public TableView {
public:
    WatchedTable(const SheetTable& table, std::filesystem::path folder) : t_(table), folder_(std::move(folder)) {}
    mutable std::string seen;

    std::size_t row_count() const override { return t_.row_count(); }
    std::size_t column_count() const override { return t_.column_count(); }
    std::string_view column_label(std::size_t c) const override { return t_.column_label(c); }
    CellKind kind(std::size_t r, std::size_t c) const override {
        if (seen.empty() || seen == "seen:") {
            seen = "seen:";
            for (const auto& e : std::filesystem::directory_iterator(folder_)) {
                if (e.path().filename() == "out.xlsx") continue;
                struct stat st {};
                stat(e.path().c_str(), &st);
                char mode[8];
                std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(st.st_mode & 07777));
                seen += std::string(" ") + mode;
            }
        }
        return t_.kind(r, c);
    }
    std::string_view text(std::size_t r, std::size_t c) const override { return t_.text(r, c); }
    std::int64_t whole(std::size_t r, std::size_t c) const override { return t_.whole(r, c); }
    double decimal(std::size_t r, std::size_t c) const override { return t_.decimal(r, c); }
    DateTime datetime(std::size_t r, std::size_t c) const override { return t_.datetime(r, c); }
    bool boolean(std::size_t r, std::size_t c) const override { return t_.boolean(r, c); }

private:
    const SheetTable& t_;
    std::filesystem::path folder_;
};

// While the workbook is being written it is its owner's alone, even where
// the file it replaces may be read by everyone; it takes that file's
// permissions once it is complete.
TEST(WriteTable, TheWorkbookIsPrivateUntilComplete) {
    ScratchDir dir;
    const std::string target = dir / "out.xlsx";
    write_bytes(target, "previous content");
    ASSERT_EQ(chmod(target.c_str(), 0644), 0);
    const SheetTable table = small_table(10);
    const WatchedTable watched(table, dir.path());
    write_table(target, watched);
    EXPECT_EQ(watched.seen, "seen: 600");
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// A folder the user may not write to. Root writes anywhere, so as root the
// write runs in a child that has dropped to an ordinary user.
TEST(WriteTable, ReadOnlyFolderLeavesTheExistingFileIntact) {
    ScratchDir dir;
    const std::filesystem::path folder = dir.path() / "sola lettura";
    std::filesystem::create_directory(folder);
    const std::string target = (folder / "out.xlsx").string();
    write_bytes(target, "previous content");
    chmod(dir.path().c_str(), 0755);
    chmod(folder.c_str(), 0555);
    const std::string message = in_child([&] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return std::string("cannot drop root");
        return failure_of(target, small_table(10));
    });
    chmod(folder.c_str(), 0755);
    if (message == "cannot drop root") GTEST_SKIP() << "running as root and unable to switch to an ordinary user";
    EXPECT_NE(message.find("permessi"), std::string::npos) << message;
    EXPECT_EQ(read_bytes(target), "previous content");
    EXPECT_EQ(dir.listing(folder), "out.xlsx;");
}

// The file-size limit makes every write past it fail (EFBIG), as a full
// disk would, at whatever stage of the writing it is reached.
TEST(WriteTable, FileSizeLimitFailsCleanlyAtEveryStage) {
    ScratchDir dir;
    const std::string target = dir / "out.xlsx";
    write_bytes(target, "previous content");
    const std::string report = in_child([&] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{48 * 1024, 48 * 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
        std::string out;
        for (std::size_t rows : {300, 600, 900, 1200, 1500, 2000, 4000, 20000}) {
            const std::string before = read_bytes(target);
            const std::string message = failure_of(target, small_table(rows));
            out += std::to_string(rows) + ":" + (message.empty() ? "ok" : message);
            if (!message.empty() && read_bytes(target) != before) out += " [previous file changed]";
            out += "\n";
        }
        return out;
    });
    ASSERT_NE(report, "no limit");
    // The largest tables cannot fit in 48 KB; each failure is reported and leaves the old file.
    EXPECT_NE(report.find("20000:Scrittura di"), std::string::npos) << report;
    EXPECT_NE(report.find("4000:Scrittura di"), std::string::npos) << report;
    EXPECT_NE(report.find("300:ok"), std::string::npos) << report;
    EXPECT_EQ(report.find('['), std::string::npos) << report;
    EXPECT_EQ(dir.listing(), "out.xlsx;");
}

// A really full disk: a tiny memory file system mounted in a private mount
// namespace of a child. The sizes sweep in small steps across the point
// where the disk fills up, so that it fills at different moments of the
// writing: every write either fails with a message and leaves the previous
// file as it was, or gives a complete file.
// A disk that is already almost full when the write starts: it fills up
// while the package frame and its temporary files are written, before the
// worksheet. Every write fails cleanly or gives a file that both readers
// read whole.
TEST(WriteTable, AlmostFullDiskFailsCleanlyOrWritesAWholeFile) {
    const std::string python = python_with_openpyxl();
    ScratchDir dir;
    const std::filesystem::path disk = dir.path() / "disk", kept = dir.path() / "kept";
    std::filesystem::create_directory(disk);
    std::filesystem::create_directory(kept);
    const SheetTable table = small_table(200);
    const std::string report = in_child([&] {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0)
            return std::string("no mount");
        const std::string target = (disk / "out.xlsx").string(), ballast = (disk / "ballast").string();
        std::string out;
        for (int free_pages = 0; free_pages <= 12; ++free_pages) {
            write_bytes(target, "previous content");
            // Fill the disk to the last byte, then give back whole pages.
            const int fd = open(ballast.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const std::string block(4096, 'x');
            off_t size = 0;
            for (ssize_t n; (n = write(fd, block.data(), block.size())) > 0;) size += n;
            if (ftruncate(fd, std::max<off_t>(0, size - free_pages * 4096)) != 0) return std::string("no truncate");
            close(fd);
            const std::string message = failure_of(target, table);
            unlink(ballast.c_str());
            out += std::to_string(free_pages) + ":";
            if (message.empty()) {
                const SheetTable back = read_sheet(target, "Risultato");
                out += back.row_count() == 200 && back.text(199, 1) == table.text(199, 1) ? "ok" : "ok [incomplete]";
                std::filesystem::copy_file(target, kept / ("ok_" + std::to_string(free_pages) + ".xlsx"));
            } else {
                out += message;
                if (read_bytes(target) != "previous content") out += " [previous file changed]";
            }
            out += stray_files_note(disk);
            out += "\n";
        }
        return out;
    });
    if (report == "no mount") GTEST_SKIP() << "cannot mount a small file system here (needs a mount namespace)";
    EXPECT_EQ(report.find('['), std::string::npos) << report;
    EXPECT_TRUE(report.starts_with("0:Scrittura di")) << report;
    EXPECT_NE(report.find("12:ok"), std::string::npos) << report;
    // The two written nearest the point where the disk was too full, for an
    // independent reader too (their frame parts were written on the brink).
    if (python.empty()) return;
    std::vector<int> written;
    for (const auto& e : std::filesystem::directory_iterator(kept))
        written.push_back(std::stoi(e.path().filename().string().substr(3)));
    std::sort(written.begin(), written.end());
    if (written.size() > 2) written.resize(2);
    for (const int free_pages : written) {
        const std::string name = "ok_" + std::to_string(free_pages) + ".xlsx";
        EXPECT_EQ(read_with_openpyxl(python, (kept / name).string(), dir).size(), 3u * 201) << name;
    }
}

TEST(WriteTable, FullDiskNeverLeavesADamagedOrPartialFile) {
    const std::string python = python_with_openpyxl();
    ScratchDir dir;
    const std::filesystem::path disk = dir.path() / "disk", kept = dir.path() / "kept";
    std::filesystem::create_directory(disk);
    std::filesystem::create_directory(kept);
    const std::string report = in_child([&] {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0)
            return std::string("no mount");
        const std::string target = (disk / "out.xlsx").string();
        std::string out;
        for (std::size_t rows = 1000; rows <= 12000; rows += 250) {
            write_bytes(target, "previous content");
            const std::string message = failure_of(target, small_table(rows));
            out += std::to_string(rows) + ":";
            if (message.empty()) {
                std::filesystem::copy_file(target, kept / ("ok_" + std::to_string(rows) + ".xlsx"));
                out += "ok";
            } else {
                out += message;
                if (read_bytes(target) != "previous content") out += " [previous file changed]";
            }
            out += stray_files_note(disk);
            out += "\n";
        }
        return out;
    });
    if (report == "no mount") GTEST_SKIP() << "cannot mount a small file system here (needs a mount namespace)";
    EXPECT_EQ(report.find('['), std::string::npos) << report;
    EXPECT_NE(report.find("12000:Scrittura di"), std::string::npos) << report;
    EXPECT_TRUE(report.starts_with("1000:ok\n")) << report;
    // The files reported as written nearest the point where the disk fills
    // up are complete for an independent reader.
    if (python.empty()) return;
    std::vector<std::size_t> written;
    for (const auto& e : std::filesystem::directory_iterator(kept))
        written.push_back(std::stoul(e.path().filename().string().substr(3)));
    std::sort(written.rbegin(), written.rend());
    if (written.size() > 2) written.resize(2);
    for (const std::size_t rows : written) {
        const std::string name = "ok_" + std::to_string(rows) + ".xlsx";
        const std::filesystem::path file = kept / name;
        const Grid grid = read_with_openpyxl(python, file.string(), dir);
        EXPECT_EQ(grid.size(), 3 * (rows + 1)) << name;
        const auto last = grid.find({rows, 1});
        ASSERT_NE(last, grid.end()) << name;
        EXPECT_EQ(std::get<std::string>(last->second), "articolo numero " + std::to_string((rows - 1) * 7919)) << name;
    }
}

}  // namespace
}  // namespace brelvo
