// Every .xlsb workbook of the shared corpus is read through the program's
// reader and compared, cell by cell, with the reference reading stored next
// to it (SheetJS): the sheet names, the labels, the extent of the table and
// every value. A file the reference refuses must be read or refused with a
// message. Where the corpus holds the same workbook as .xlsx, both read the
// same, value by value.

#include <gtest/gtest.h>

#include <algorithm>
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
#include "workbook/read_messages.hpp"
#include "workbook/workbook_reader.hpp"

namespace brelvo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::describe;
using testing::refusal_of;
using testing::same_value;

const fs::path kCorpus = testing::corpus_dir();

// Sheets the reference lists that this reader leaves out, by "file/sheet",
// with the reason.
const std::map<std::string, std::string> kLeftOutSheets = {
    {"any_sheets.xlsb/Chart",
     "a chart sheet, which has no cells: SheetJS lists it and fills it from the chart's cached series; the .xlsx "
     "reader leaves chart sheets out, and so does this one"},
};

// Files whose reference reading is an error, with what this reader says.
const std::map<std::string, std::string> kRefused = {
    {"pass_protected.xlsb", password_protected_message()},
};

std::vector<fs::path> xlsb_files() { return testing::corpus_workbooks(".xlsb"); }

TEST(XlsbCorpus, EveryXlsbWorkbookAgreesWithItsReferenceReading) {
    if (!fs::is_directory(kCorpus / "workbooks")) GTEST_SKIP() << "no corpus at " << kCorpus;
    const auto files = xlsb_files();
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        const std::string base = file.filename().string();
        SCOPED_TRACE(base);
        std::ifstream in(kCorpus / "readings" / (base + ".json"));
        ASSERT_TRUE(in) << "no reading for " << base;
        const json reading = json::parse(in);
        if (reading.contains("error")) {
            const auto refused = kRefused.find(base);
            if (refused != kRefused.end()) {
                EXPECT_EQ(refusal_of(file), refused->second);
            } else {
                // Read it or refuse it with a message, never crash.
                const std::string message = refusal_of(file);
                EXPECT_TRUE(message.empty() || message.size() > 20u) << message;
            }
            continue;
        }
        std::vector<std::string> expected_names;
        for (const auto& sheet : reading["sheets"]) {
            const std::string name = sheet["name"].get<std::string>();
            if (!kLeftOutSheets.count(base + "/" + name)) expected_names.push_back(name);
        }
        try {
            EXPECT_EQ(list_sheets(file.string()), expected_names);
        } catch (const Failure& e) {
            ADD_FAILURE() << "listing failed: " << e.what();
            continue;
        }
        for (const auto& sheet : reading["sheets"]) {
            const std::string name = sheet["name"].get<std::string>();
            if (!kLeftOutSheets.count(base + "/" + name)) testing::expect_sheet_as_read(file, name, sheet["rows"]);
        }
    }
}

// The same workbook saved as .xlsb and as .xlsx (same name in the corpus)
// gives the same sheets and the same tables, value by value: the two
// readers type every cell alike. Sheet order is not compared: the corpus's
// twins are separate saves, some with their sheets in another order.
TEST(XlsbCorpus, EveryXlsbReadsAsItsXlsxTwin) {
    if (!fs::is_directory(kCorpus / "workbooks")) GTEST_SKIP() << "no corpus at " << kCorpus;
    std::size_t twins = 0;
    for (const auto& file : xlsb_files()) {
        fs::path twin = file;
        twin.replace_extension(".xlsx");
        if (!fs::exists(twin)) continue;
        SCOPED_TRACE(file.filename().string());
        ++twins;
        const std::string xlsb_refusal = refusal_of(file), xlsx_refusal = refusal_of(twin);
        EXPECT_EQ(xlsb_refusal, xlsx_refusal);
        if (!xlsb_refusal.empty()) continue;
        auto names = list_sheets(file.string()), twin_names = list_sheets(twin.string());
        std::sort(names.begin(), names.end());
        std::sort(twin_names.begin(), twin_names.end());
        ASSERT_EQ(names, twin_names);
        for (const auto& name : names) {
            SCOPED_TRACE(name);
            const SheetTable a = read_sheet(file.string(), name), b = read_sheet(twin.string(), name);
            ASSERT_EQ(a.labels(), b.labels());
            ASSERT_EQ(a.row_count(), b.row_count());
            for (std::size_t r = 0; r < a.row_count(); ++r)
                for (std::size_t c = 0; c < a.column_count(); ++c)
                    EXPECT_TRUE(same_value(a.value(r, c), b.value(r, c)))
                        << column_letters(c) << r + 2 << ": .xlsb " << describe(a.value(r, c)) << ", .xlsx "
                        << describe(b.value(r, c));
        }
    }
    EXPECT_GT(twins, 0u);
}

}  // namespace
}  // namespace brelvo
