// Number formats kept from a source to the written result: what openpyxl
// reads back from a result must be what the source showed, for sources
// written by LibreOffice and by Excel's binary formats, and a result must
// look in LibreOffice as its source did.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/python_with_openpyxl.hpp"
#include "support/scratch_dir.hpp"
#include "workbook/cells/number_format.hpp"
#include "workbook/sheet_table.hpp"
#include "workbook/workbook_reader.hpp"
#include "workbook/write/workbook_writer.hpp"

namespace brelvo {
namespace {

using testing::read_bytes;
using testing::ScratchDir;

const std::string kSeeds = BRELVO_FUZZ_DIR "/seeds/";

using testing::python_with_openpyxl;

// Each non-empty cell's value and number format, and each filled cell, as
// openpyxl reads them from sheet `sheet` of `xlsx`.
std::string formats_of(const std::string& xlsx, const ScratchDir& dir, int sheet = 0) {
    const std::string out = dir / "formats.txt";
    const std::string cmd = python_with_openpyxl() + " " BRELVO_TEST_DIR "/workbook/write/dump_xlsx_formats.py '" +
                            xlsx + "' " + std::to_string(sheet) + " > '" + out + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return read_bytes(out);
}

std::string written_formats(const std::string& source, const std::string& sheet, const ScratchDir& dir) {
    const std::string path = dir / "result.xlsx";
    write_table(path, read_sheet(source, sheet));
    return formats_of(path, dir);
}

// A source written by LibreOffice, as .xlsx and as .ods: a price in euros
// with thousands separators, a count with them, a percentage, a date as
// dd/mm/yyyy, a time, and a number and texts without a format. The result
// shows every cell as LibreOffice's own .xlsx of the same sheet does: the
// .ods formats are turned into the same Excel codes LibreOffice writes.
TEST(KeptNumberFormats, LibreOfficeSourcesReadBackWithTheirFormats) {
    if (python_with_openpyxl().empty())
        GTEST_SKIP() << "python3 with openpyxl is not installed (Debian package python3-openpyxl)";
    ScratchDir dir;
    const std::string xlsx = kSeeds + "fuzz_xlsx_reader/libreoffice-number-formats.xlsx";
    const std::string expected = formats_of(xlsx, dir);
    ASSERT_NE(expected.find("1616.3\t#,##0.00\\ [$€-410]"), std::string::npos) << expected;
    ASSERT_NE(expected.find("datetime.datetime(2024, 3, 15, 0, 0)\tdd/mm/yyyy"), std::string::npos) << expected;
    EXPECT_EQ(written_formats(xlsx, "Listino", dir), expected);
    EXPECT_EQ(written_formats(kSeeds + "fuzz_ods_reader/libreoffice-number-formats.ods", "Listino", dir), expected);
}

// Row, column and number format of each line of a dump, the value left out.
std::string without_values(const std::string& dump) {
    std::string out;
    std::size_t start = 0;
    while (start < dump.size()) {
        std::size_t end = dump.find('\n', start);
        if (end == std::string::npos) end = dump.size();
        const std::string line = dump.substr(start, end - start);
        const std::size_t second = line.find('\t', line.find('\t') + 1);
        out += line.substr(0, second) + line.substr(line.rfind('\t')) + "\n";
        start = end + 1;
    }
    return out;
}

// The project's .xls fixture (written by LibreOffice) keeps its date
// format, as its .xlsx twin shows it, and its other cells stay General.
TEST(KeptNumberFormats, XlsSourceReadsBackWithItsFormats) {
    if (python_with_openpyxl().empty())
        GTEST_SKIP() << "python3 with openpyxl is not installed (Debian package python3-openpyxl)";
    ScratchDir dir;
    const std::string twin = formats_of(kSeeds + "fuzz_xlsx_reader/libreoffice-two-sheets.xlsx", dir);
    const std::string written = written_formats(kSeeds + "fuzz_xls_reader/libreoffice-two-sheets.xls", "Listino", dir);
    EXPECT_NE(written.find("datetime.datetime(2024, 1, 31, 0, 0)\tyyyy\\-mm\\-dd"), std::string::npos) << written;
    EXPECT_EQ(without_values(written), without_values(twin));
}


// A table of one column per case, to see the writer's side alone.
SheetTable one_row(std::initializer_list<std::pair<CellValue, std::string_view>> cells) {
    SheetTable t;
    for (std::size_t i = 0; i < cells.size(); ++i) t.add_column("c" + std::to_string(i));
    t.append_row();
    std::size_t col = 0;
    for (const auto& [value, code] : cells) {
        const auto format = coded_number_format(code);
        const FormatId id = format ? t.formats().add(*format) : kNoFormat;
        switch (kind_of(value)) {
            case CellKind::Whole: t.set_whole(0, col, std::get<std::int64_t>(value), id); break;
            case CellKind::Decimal: t.set_decimal(0, col, std::get<double>(value), id); break;
            case CellKind::DateTime: t.set_datetime(0, col, std::get<DateTime>(value), id); break;
            default: t.set(0, col, value); break;
        }
        ++col;
    }
    return t;
}

// What keeps no format: a date-time whose format shows no date keeps the
// writer's date format (the source's code would show it as a number); a
// whole number past 2^53 is written as its digits; a date-time without a
// format has the writer's; built-in and own codes alike.
TEST(KeptNumberFormats, WriterKeepsEachFormatWhereItShowsTheValue) {
    if (python_with_openpyxl().empty())
        GTEST_SKIP() << "python3 with openpyxl is not installed (Debian package python3-openpyxl)";
    ScratchDir dir;
    const SheetTable t = one_row({
        {2.5, "0.00%"},
        {DateTime{45366.0}, "0.00"},
        {DateTime{45366.0}, "dd/mm/yyyy"},
        {DateTime{45366.0}, ""},
        {std::int64_t{9007199254740993}, "#,##0"},
        {std::int64_t{7}, "General"},
    });
    const std::string path = dir / "cases.xlsx";
    write_table(path, t);
    const std::string got = formats_of(path, dir);
    for (const char* line : {"1\t0\t2.5\t0.00%", "1\t1\tdatetime.datetime(2024, 3, 15, 0, 0)\tyyyy-mm-dd",
                             "1\t2\tdatetime.datetime(2024, 3, 15, 0, 0)\tdd/mm/yyyy",
                             "1\t3\tdatetime.datetime(2024, 3, 15, 0, 0)\tyyyy-mm-dd", "1\t4\t'9007199254740993'\tGeneral",
                             "1\t5\t7\tGeneral"})
        EXPECT_NE(got.find(line), std::string::npos) << line << "\n" << got;
}

// LibreOffice set to Italian shows the result's prices in euros with
// Italian separators, the counts grouped, the dates as dd/mm/yyyy, as the
// source showed them.
TEST(KeptNumberFormats, LibreOfficeShowsTheResultAsTheSourceShowed) {
    std::string program;
    for (const char* candidate : {"/usr/bin/soffice", "/usr/bin/libreoffice", "/usr/lib/libreoffice/program/soffice"})
        if (access(candidate, X_OK) == 0) program = candidate;
    if (program.empty()) GTEST_SKIP() << "LibreOffice is not installed (Debian package libreoffice-calc-nogui)";
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftotext is not installed (Debian package poppler-utils)";
    ScratchDir dir;
    const std::string path = dir / "out.xlsx";
    write_table(path, read_sheet(kSeeds + "fuzz_xlsx_reader/libreoffice-number-formats.xlsx", "Listino"));
    // A profile of its own, whose locale is Italian.
    std::filesystem::create_directories(dir.path() / "profile/user");
    testing::write_bytes(dir / "profile/user/registrymodifications.xcu",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items "
                         "xmlns:oor=\"http://openoffice.org/2001/registry\"><item "
                         "oor:path=\"/org.openoffice.Setup/L10N\"><prop oor:name=\"ooSetupSystemLocale\" "
                         "oor:op=\"fuse\"><value>it-IT</value></prop></item></oor:items>\n");
    const std::string cmd = "cd '" + dir.path().string() + "' && HOME='" + dir.path().string() + "' '" + program +
                            "' -env:UserInstallation=file://" + dir.path().string() +
                            "/profile --headless --convert-to pdf --outdir '" + dir.path().string() + "/pdf' '" +
                            path + "' >/dev/null 2>&1 && pdftotext -layout '" + dir.path().string() +
                            "/pdf/out.pdf' '" + dir.path().string() + "/out.txt'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::string shown = read_bytes(dir / "out.txt");
    for (const char* cell : {"1.616,30 €", "-42,00 €", "1.234.567", "12,5%", "15/03/2024", "17:05"})
        EXPECT_NE(shown.find(cell), std::string::npos) << cell << "\n" << shown;
}

}  // namespace
}  // namespace brelvo

namespace brelvo {
namespace {

// A table that fills the cells of its second row, as the change report
// marks a changed pair.
class FilledSecondRow final : public TableView {
public:
    explicit FilledSecondRow(const SheetTable& t) : t_(t) {}
    std::size_t row_count() const override { return t_.row_count(); }
    std::size_t column_count() const override { return t_.column_count(); }
    std::string_view column_label(std::size_t col) const override { return t_.column_label(col); }
    CellKind kind(std::size_t r, std::size_t c) const override { return t_.kind(r, c); }
    std::string_view text(std::size_t r, std::size_t c) const override { return t_.text(r, c); }
    std::int64_t whole(std::size_t r, std::size_t c) const override { return t_.whole(r, c); }
    double decimal(std::size_t r, std::size_t c) const override { return t_.decimal(r, c); }
    DateTime datetime(std::size_t r, std::size_t c) const override { return t_.datetime(r, c); }
    bool boolean(std::size_t r, std::size_t c) const override { return t_.boolean(r, c); }
    const NumberFormats& number_formats() const override { return t_.number_formats(); }
    FormatId number_format(std::size_t r, std::size_t c) const override { return t_.number_format(r, c); }
    bool has_cell_styles() const override { return true; }
    CellStyle cell_style(std::size_t r, std::size_t) const override { return r == 1 ? CellStyle::Changed : CellStyle::Plain; }

private:
    const SheetTable& t_;
};

// A changed cell shows its fill and its number format together, a plain
// one its format alone, in the two sheets of one workbook.
TEST(KeptNumberFormats, ChangedFillCombinesWithTheNumberFormat) {
    if (python_with_openpyxl().empty())
        GTEST_SKIP() << "python3 with openpyxl is not installed (Debian package python3-openpyxl)";
    ScratchDir dir;
    SheetTable t;
    const FormatId euro = t.formats().add({"#,##0.00 [$€-410]", 0, false});
    const FormatId date = t.formats().add({"dd/mm/yyyy", 0, true});
    t.add_column("Prezzo");
    t.add_column("Data");
    for (std::size_t r = 0; r < 2; ++r) {
        t.append_row();
        t.set_decimal(r, 0, 1616.3, euro);
        t.set_datetime(r, 1, DateTime{45366}, date);
    }
    const FilledSecondRow filled(t);
    const std::string path = dir / "report.xlsx";
    write_workbook(path, {{"Modificati", &filled}, {"Altro", &t}});
    const std::string got = formats_of(path, dir);
    for (const char* line : {"1\t0\t1616.3\t#,##0.00 [$€-410]", "1\t1\tdatetime.datetime(2024, 3, 15, 0, 0)\tdd/mm/yyyy",
                             "2\t0\t1616.3\t#,##0.00 [$€-410]", "fill\t2\t0\tFFFFEB9C", "fill\t2\t1\tFFFFEB9C",
                             "2\t1\tdatetime.datetime(2024, 3, 15, 0, 0)\tdd/mm/yyyy"})
        EXPECT_NE(got.find(line), std::string::npos) << line << "\n" << got;
    EXPECT_EQ(got.find("fill\t1\t"), std::string::npos) << got;
    const std::string other = formats_of(path, dir, 1);
    EXPECT_NE(other.find("2\t0\t1616.3\t#,##0.00 [$€-410]"), std::string::npos) << other;
    EXPECT_EQ(other.find("fill"), std::string::npos) << other;
}

}  // namespace
}  // namespace brelvo
