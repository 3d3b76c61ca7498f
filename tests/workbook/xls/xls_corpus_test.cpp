// Every .xls workbook of the shared corpus (BIFF8 and BIFF5) is read
// through the program's reader and compared, cell by cell, with the
// reference reading stored next to it: the sheet names, the labels, the
// extent of the table and every value. A file the reference refuses must
// be read or refused with a message, never crash.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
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

// Cells where the reference reading is not the file's value, by
// "file/sheet!cell", with the reason. None so far: every file is read.
const std::map<std::string, std::string> kDeviations = {};

bool deviates(const std::string& key) { return kDeviations.count(key) != 0; }

TEST(XlsCorpus, EveryXlsWorkbookAgreesWithItsReferenceReading) {
    if (!fs::is_directory(kCorpus / "workbooks")) GTEST_SKIP() << "no corpus at " << kCorpus;
    const std::vector<fs::path> files = testing::corpus_workbooks(".xls");
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        const std::string base = file.filename().string();
        SCOPED_TRACE(base);
        std::ifstream in(kCorpus / "readings" / (base + ".json"));
        ASSERT_TRUE(in) << "no reading for " << base;
        const json reading = json::parse(in);
        if (reading.contains("error")) {
            // Read it or refuse it with a message, never crash.
            const std::string message = testing::refusal_of(file);
            EXPECT_TRUE(message.empty() || message.size() > 20u) << message;
            continue;
        }
        try {
            EXPECT_EQ(list_sheets(file.string()), testing::reading_sheet_names(reading));
        } catch (const Failure& e) {
            ADD_FAILURE() << "listing failed: " << e.what();
            continue;
        }
        for (const auto& sheet : reading["sheets"]) testing::expect_sheet_as_read(file, sheet["name"].get<std::string>(), sheet["rows"], deviates);
    }
}

}  // namespace
}  // namespace brelvo
