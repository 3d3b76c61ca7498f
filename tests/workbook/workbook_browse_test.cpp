// A browse lists the sheets and reads the first through one opening of the
// file; what it shows must be what listing and reading give apart, and when
// either fails it must give nothing, so that the window reports the step
// that failed with its own message.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/crafted_ods.hpp"
#include "support/failure_of.hpp"
#include "support/scratch_dir.hpp"
#include "workbook/ods/ods_messages.hpp"
#include "workbook/workbook_reader.hpp"

namespace brelvo {
namespace {

using testing::failure_of;

namespace fs = std::filesystem;
using namespace testing;

// The format code every cell is shown with, which equal tables may differ in.
std::vector<std::string> format_codes(const SheetTable& t) {
    std::vector<std::string> codes;
    for (std::size_t c = 0; c < t.column_count(); ++c) {
        for (std::size_t r = 0; r < t.row_count(); ++r) {
            const FormatId id = t.number_format(r, c);
            codes.push_back(id == kNoFormat ? std::string() : t.number_formats().get(id).code);
        }
    }
    return codes;
}

// What a browse of `path` must show, worked out from listing and reading apart.
void expect_browse_agrees(const std::string& path, int& browsed) {
    SCOPED_TRACE(path);
    const std::optional<WorkbookBrowse> browse = browse_workbook(path);
    std::vector<std::string> sheets;
    if (!failure_of([&] { sheets = list_sheets(path); }).empty()) {
        EXPECT_FALSE(browse.has_value());
        return;
    }
    if (sheets.empty()) {
        ASSERT_TRUE(browse.has_value());
        EXPECT_TRUE(browse->sheets.empty());
        EXPECT_FALSE(browse->first.has_value());
        return;
    }
    SheetTable first;
    if (!failure_of([&] { first = read_sheet(path, sheets.front()); }).empty()) {
        EXPECT_FALSE(browse.has_value());
        return;
    }
    ASSERT_TRUE(browse.has_value());
    EXPECT_EQ(browse->sheets, sheets);
    ASSERT_TRUE(browse->first.has_value());
    EXPECT_TRUE(*browse->first == first);
    EXPECT_EQ(format_codes(*browse->first), format_codes(first));
    ++browsed;
}

// Every kept input of the readers' fuzz targets that is a whole file, in
// each format, well-formed and damaged alike.
TEST(WorkbookBrowse, ShowsWhatListingAndReadingTheFirstSheetGiveApart) {
    const fs::path fuzz = BRELVO_FUZZ_DIR;
    for (const char* target : {"fuzz_xlsx_reader", "fuzz_xlsb_reader", "fuzz_xls_reader", "fuzz_ods_reader",
                               "fuzz_csv_reader"}) {
        SCOPED_TRACE(target);
        int browsed = 0;
        for (const char* kept : {"seeds", "regressions"}) {
            const fs::path dir = fuzz / kept / target;
            if (!fs::is_directory(dir)) continue;
            for (const auto& entry : fs::directory_iterator(dir)) expect_browse_agrees(entry.path().string(), browsed);
        }
        EXPECT_GT(browsed, 0) << "no input of " << target << " was browsed whole";
    }
}

// An .ods is listed and its first sheet read in one pass over content.xml;
// a first sheet that cannot be read leaves the listing to be done apart,
// which still names every sheet, the ones after the refused sheet too.
TEST(WorkbookBrowse, AnOdsWhoseFirstSheetIsRefusedIsStillListedWhole) {
    ScratchDir dir;
    const std::string ok = dir / "ok.ods";
    write_bytes(ok, crafted_ods(ods_table("Primo", ods_row(ods_text_cell("Codice")) + ods_row(ods_text_cell("A-1"))) +
                                ods_table("Secondo", ods_row(ods_text_cell("X")))));
    const std::optional<WorkbookBrowse> browse = browse_workbook(ok);
    ASSERT_TRUE(browse.has_value());
    EXPECT_EQ(browse->sheets, (std::vector<std::string>{"Primo", "Secondo"}));
    ASSERT_TRUE(browse->first.has_value());
    EXPECT_EQ(browse->first->labels(), std::vector<std::string>{"Codice"});
    EXPECT_EQ(browse->first->value(0, 0), CellValue(std::string("A-1")));

    const std::string refused = dir / "oltre.ods";
    write_bytes(refused, crafted_ods(ods_table("Primo", ods_row(ods_text_cell("Codice")) +
                                                            ods_row(ods_text_cell("v"), 2'000'000)) +
                                     ods_table("Secondo", ods_row(ods_text_cell("X")))));
    EXPECT_FALSE(browse_workbook(refused).has_value());
    EXPECT_EQ(list_sheets(refused), (std::vector<std::string>{"Primo", "Secondo"}));
    EXPECT_EQ(failure_of([&] { read_sheet(refused, "Primo"); }), ods_beyond_limits_message("Primo"));
}

}  // namespace
}  // namespace brelvo
