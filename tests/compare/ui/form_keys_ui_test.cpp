// The form's options reach key derivation and validation at the moment of
// the call.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "compare/compare_messages.hpp"
#include "support/failure_of.hpp"
#include "support/ui_fixture.hpp"
#include "workbook/failure.hpp"

namespace brelvo::test {
namespace {

using testing::failure_of;

// Copies every key into a vector so a whole key column can be compared in one EXPECT_EQ.
std::vector<std::string> keys_of(const KeyColumn& keys) {
    std::vector<std::string> result;
    for (std::size_t i = 0; i < keys.size(); ++i) result.emplace_back(keys[i]);
    return result;
}

TEST_F(AppTest, KeysFollowTheOptionsOfTheirOwnFileAsTheFormHoldsThem) {
    SheetTable table;
    table.add_column("Codice");
    table.set_text(table.append_row(), 0, " AB 12 ");

    // With the form as it starts, " AB 12 " is trimmed and lowered to "ab 12".
    EXPECT_EQ(keys_of(app()._transform_series(table, 0, 1)), std::vector<std::string>{"ab 12"});
    app().set_bool(field::remove_internal_spaces_1, true);
    // Space removal is a per-file field: setting it for file 1 changes only file 1's key, and file
    // 2 still gives "ab 12".
    EXPECT_EQ(keys_of(app()._transform_series(table, 0, 1)), std::vector<std::string>{"ab12"});
    EXPECT_EQ(keys_of(app()._transform_series(table, 0, 2)), std::vector<std::string>{"ab 12"});
    app().set_bool(field::uppercase_2, true);
    app().set_bool(field::strip_spaces_2, false);
    // With file 2's trimming off and upper case on, the spaces survive and upper case wins over
    // the ignore-case flag.
    EXPECT_EQ(keys_of(app()._transform_series(table, 0, 2)), std::vector<std::string>{" AB 12 "});
    // Ignore case is a single field shared by both files, with no file number.
    app().set_bool(field::case_insensitive, false);
    app().set_bool(field::regex_enabled_1, true);
    app().set_text(field::regex_pattern_1, "[^0-9]");
    // [^0-9] with the empty replacement removes the letters and spaces, leaving "12".
    EXPECT_EQ(keys_of(app()._transform_series(table, 0, 1)), std::vector<std::string>{"12"});
    app().set_text(field::regex_pattern_1, "");
    // With regex still enabled, the cleared pattern is read at the moment of the call, so
    // derivation fails with file 1's missing-pattern message.
    EXPECT_EQ(failure_of([&] { app()._transform_series(table, 0, 1); }),
              regex_without_pattern_message(1));
}

TEST_F(AppTest, ValidationReadsTheFormAndTheLoadedTables) {
    // With no workbook loaded, validation stops first at the missing file 1.
    EXPECT_EQ(failure_of([&] { app()._validate(); }), load_file_message(1));
}

}  // namespace
}  // namespace brelvo::test
