// Every workbook of the shared corpus is read and compared, cell by cell,
// with the reference reading stored next to it; files whose reference
// reading is an error must be read or refused with a clear message.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "support/reference_reading.hpp"
#include "workbook/cells/cell_text.hpp"
#include "workbook/cells/excel_dates.hpp"
#include "workbook/cells/header_labels.hpp"
#include "workbook/failure.hpp"
#include "workbook/workbook_reader.hpp"

namespace brelvo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kCorpus = testing::corpus_dir();

// Where this reader and the reference reading part ways on purpose, by
// "file" or by "file/sheet!cell"; XlsxCorpus.DeviationsReadAsIntended checks
// what this reader gives there instead.
const std::map<std::string, std::string> kDeviations = {
    {"date.xlsx/Sheet1!A3",
     "format [hh]:mm:ss is an elapsed time, so the cell is a date-time; the reference reader keeps the bare number"},
    {"date_1904.xlsx/Sheet1!A3", "as in date.xlsx, in the 1904 date system"},
    {"has_x000D_.xlsx/Sheet1!A1",
     "the shared string holds the escape _x000D_ (a carriage return); the reference reader leaves it undecoded"},
    {"has_x000D_inline.xlsx/Sheet1!A1", "as in has_x000D_.xlsx, in an inline string"},
    {"strict_iso_paths.xlsx",
     "a strict Office Open XML workbook, which the reference reader does not support (it lists no sheets)"},
};

bool deviates(const std::string& key) { return kDeviations.count(key) != 0; }

std::vector<fs::path> corpus_files() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kCorpus / "workbooks")) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(XlsxCorpus, EveryWorkbookAgreesWithItsReferenceReading) {
    if (!fs::is_directory(kCorpus / "workbooks")) GTEST_SKIP() << "no corpus at " << kCorpus;
    for (const auto& file : corpus_files()) {
        const std::string base = file.filename().string();
        SCOPED_TRACE(base);
        // Each of these formats has a corpus test of its own beside its reader.
        if (file.extension() == ".xls" || file.extension() == ".ods" || file.extension() == ".xlsb") continue;
        std::ifstream in(kCorpus / "readings" / (base + ".json"));
        ASSERT_TRUE(in) << "no reading for " << base;
        const json reading = json::parse(in);
        if (deviates(base)) continue;

        if (reading.contains("error")) {
            // The reference could not read it: we must read it or refuse it
            // with a message, never crash.
            const std::string message = testing::refusal_of(file);
            EXPECT_TRUE(message.empty() || message.size() > 20u) << message;
            continue;
        }
        const std::vector<std::string> expected_names = testing::reading_sheet_names(reading);
        std::vector<std::string> names;
        try {
            names = list_sheets(file.string());
        } catch (const Failure& e) {
            ADD_FAILURE() << "listing failed: " << e.what();
            continue;
        }
        EXPECT_EQ(names, expected_names);
        for (const auto& sheet : reading["sheets"]) {
            testing::expect_sheet_as_read(file, sheet["name"].get<std::string>(), sheet["rows"], deviates);
        }
    }
}

TEST(XlsxCorpus, DeviationsReadAsIntended) {
    if (!fs::is_directory(kCorpus / "workbooks")) GTEST_SKIP() << "no corpus at " << kCorpus;
    const auto path = [](const char* name) { return (kCorpus / "workbooks" / name).string(); };

    const SheetTable dates = read_sheet(path("date.xlsx"), "Sheet1");
    EXPECT_EQ(cell_text(dates.value(1, 0)), "1900-01-10 15:10:10");
    const SheetTable dates1904 = read_sheet(path("date_1904.xlsx"), "Sheet1");
    EXPECT_EQ(cell_text(dates1904.value(1, 0)), "1904-01-11 15:10:10");

    for (const char* name : {"has_x000D_.xlsx", "has_x000D_inline.xlsx"}) {
        EXPECT_EQ(read_sheet(path(name), "Sheet1").labels(), std::vector<std::string>{"ABC\r\nDEF"}) << name;
    }

    ASSERT_EQ(list_sheets(path("strict_iso_paths.xlsx")), std::vector<std::string>{"ml_out"});
    const SheetTable strict = read_sheet(path("strict_iso_paths.xlsx"), "ml_out");
    EXPECT_EQ(strict.row_count(), 75u);
    ASSERT_EQ(strict.column_count(), 18u);
    EXPECT_EQ(strict.label(0), "Item");
    EXPECT_EQ(strict.label(17), "GoldenRun");
    EXPECT_EQ(strict.value(0, 0), CellValue(std::string("150-031260-001_B")));
    EXPECT_EQ(strict.value(0, 1), CellValue(1.5));
    EXPECT_EQ(strict.value(0, 2), CellValue(std::int64_t{7}));
}

}  // namespace
}  // namespace brelvo
