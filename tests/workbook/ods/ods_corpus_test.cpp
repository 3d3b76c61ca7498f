// Every .ods workbook of the shared corpus is read through the program's
// reader and compared, cell by cell, with the reference reading stored next
// to it (SheetJS's): the sheet names, the labels, the extent of the table
// and every value. Where the two part ways the reason is written below and
// OdsCorpus.DeviationsReadAsIntended checks what this reader gives there.
// A file the reference could not read must be read or refused with a
// message, never crash or hang.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <utility>
#include <nlohmann/json.hpp>
#include <string>

#include "support/failure_of.hpp"
#include "support/reference_reading.hpp"
#include "workbook/cells/cell_text.hpp"
#include "workbook/cells/excel_dates.hpp"
#include "workbook/cells/header_labels.hpp"
#include "workbook/failure.hpp"
#include "workbook/read_messages.hpp"
#include "workbook/workbook_reader.hpp"

namespace brelvo {
namespace {

using testing::failure_of;

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kCorpus = testing::corpus_dir();

// Where this reader and the reference reading part ways on purpose, by
// "file/sheet" (the whole sheet) or "file/sheet!cell", with the reason.
const std::map<std::string, std::string> kDeviations = {
    {"covered.ods/sheet1",
     "A3 is a covered cell (under the merge of A2:A3) that keeps its text; this reader reads it, as the .xlsx "
     "reader reads a cell under a merge, while the reference leaves covered cells out"},
    {"special_cells.ods/sheet1!A4",
     "the paragraph ends with a literal space: LibreOffice keeps it, as the cell's own words say (spaces before "
     "and after), and so does this reader; the reference drops it, as white-space collapsing would"},
};

// Files the reference could not read, with why, and the refusal this reader
// gives instead (a part of its message).
const std::map<std::string, std::pair<std::string, std::string>> kRefusals = {
    {"pass_protected.ods",
     {"encrypted: the manifest gives the parts' encryption data; the reference fails on the encrypted part",
      "protetto da password"}},
    {"issue_594_dos.ods",
     {"a crafted sheet of 999,999,999 rows of 999,999,999 cells each; the reference ran out of time",
      "ha valori oltre l'ultima riga (1048576) o l'ultima colonna (16384)"}},
};

bool deviates(const std::string& key) { return kDeviations.count(key) != 0; }

TEST(OdsCorpus, EveryOdsWorkbookAgreesWithItsReferenceReading) {
    if (!fs::is_directory(kCorpus / "workbooks")) GTEST_SKIP() << "no corpus at " << kCorpus;
    const std::vector<fs::path> files = testing::corpus_workbooks(".ods");
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        const std::string base = file.filename().string();
        SCOPED_TRACE(base);
        std::ifstream in(kCorpus / "readings" / (base + ".json"));
        ASSERT_TRUE(in) << "no reading for " << base;
        const json reading = json::parse(in);
        if (reading.contains("error")) {
            // Read it or refuse it with a message, never crash or hang.
            const auto start = std::chrono::steady_clock::now();
            const std::string message = failure_of([&] {
                for (const auto& sheet : list_sheets(file.string())) read_sheet(file.string(), sheet);
            });
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
            const auto refusal = kRefusals.find(base);
            if (refusal == kRefusals.end()) {
                EXPECT_TRUE(message.empty() || message.size() > 20u) << message;
            } else {
                EXPECT_NE(message.find(refusal->second.second), std::string::npos) << message;
            }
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

TEST(OdsCorpus, DeviationsReadAsIntended) {
    if (!fs::is_directory(kCorpus / "workbooks")) GTEST_SKIP() << "no corpus at " << kCorpus;
    const auto path = [](const char* name) { return (kCorpus / "workbooks" / name).string(); };
    const SheetTable covered = read_sheet(path("covered.ods"), "sheet1");
    EXPECT_EQ(covered.labels(), std::vector<std::string>{"a1"});
    ASSERT_EQ(covered.row_count(), 2u);
    EXPECT_EQ(covered.value(0, 0), CellValue(std::string("a2")));
    EXPECT_EQ(covered.value(1, 0), CellValue(std::string("a3")));

    const SheetTable special = read_sheet(path("special_cells.ods"), "sheet1");
    ASSERT_EQ(special.row_count(), 4u);
    EXPECT_EQ(special.value(2, 0), CellValue(std::string(" Value   With spaces before and after ")));
}

}  // namespace
}  // namespace brelvo
