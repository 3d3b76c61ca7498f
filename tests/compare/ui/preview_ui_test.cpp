// "Anteprima chiavi elaborate": the box text byte for byte, its failures,
// and that it reads and writes nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compare/compare_messages.hpp"
#include "support/loaded_app_fixture.hpp"

namespace brelvo::test {
namespace {

using testing::column_table;
using testing::make_table;
using testing::text;

// Each helper first clears the recorded dialog calls and takes a log snapshot, so a check sees
// only what this one preview did and not what loading or an earlier preview left behind.
class PreviewTest : public LoadedAppTest {
protected:
    /// Previews and returns the box text; checks the box and the log entry after it.
    std::string preview_ok() {
        // log_since(before) then returns only the text this preview appended. box.log_at_call
        // equal to this snapshot shows the box opened before the entry was written.
        const std::string before = log_contents();
        dialogs().calls.clear();
        app().preview_transformed_values();
        EXPECT_EQ(log_since(before), "Anteprima delle chiavi elaborate generata.\n");
        EXPECT_EQ(status(), "Anteprima delle chiavi elaborate generata.");
        // Returns early instead of reading calls[0] when the count is wrong. The empty string it
        // returns makes the caller's text comparison fail as well.
        if (dialogs().calls.size() != 1u) {
            ADD_FAILURE() << "expected one box, got " << dialogs().calls.size();
            return "";
        }
        const DialogCall& box = dialogs().calls[0];
        EXPECT_EQ(box.type, DialogCall::Type::Box);
        EXPECT_EQ(box.box_kind, BoxKind::Info);
        EXPECT_EQ(box.title, "Brelvo Excel Comparator");
        EXPECT_EQ(box.log_at_call, before) << "the entry is logged once the box is closed";
        return box.text;
    }

    /// Previews expecting `message`: alone in the error box, then one log entry.
    void preview_fails(const std::string& message) {
        const std::string before = log_contents();
        dialogs().calls.clear();
        app().preview_transformed_values();
        // ASSERT is needed because calls[0] is read next. In a void helper it ends only the
        // helper, and gtest marks the test failed.
        ASSERT_EQ(dialogs().calls.size(), 1u);
        const DialogCall& box = dialogs().calls[0];
        EXPECT_EQ(box.box_kind, BoxKind::Error);
        EXPECT_EQ(box.title, "Brelvo Excel Comparator");
        EXPECT_EQ(box.text, message);
        EXPECT_EQ(box.log_at_call, before);
        EXPECT_EQ(log_since(before), "Errore anteprima: " + message + "\n");  // no diagnostic report
        EXPECT_EQ(status(), "Errore anteprima: " + message);
    }
};

// Builds one column of cells in which a null pointer stands for a blank cell, e.g. {"K1", nullptr}
// gives a text cell and then an Empty one.
std::vector<CellValue> texts(const std::vector<const char*>& values) {
    std::vector<CellValue> cells;
    for (const char* v : values) cells.push_back(v ? CellValue{std::string(v)} : CellValue{Empty{}});
    return cells;
}

// Under the default options " AB-1 " is trimmed and lowercased to "ab-1", the blank cell lists as
// an empty item and the numbers keep their form. Repeated keys are listed once per row. File 2 has
// twelve rows, but its list stops after the tenth, k10.
TEST_F(PreviewTest, ListsUpToTenKeysOfEachFileWithRepeatsAndEmptyKeys) {
    // File 1: fewer than ten rows, a repeated key and an empty one; file 2: twelve rows.
    load_pair(make_table({"Codice", "Nome"}, {{text(" AB-1 "), text("x")},
                                              {Empty{}, text("y")},
                                              {text("ab-1"), text("z")},
                                              {std::int64_t{42}, text("w")},
                                              {12.5, text("v")}}),
              column_table(texts({"K1", "K2", "K3", nullptr, "K5", "K6", "K7", "K8", "K9", "K10", "K11", "K12"})));
    // The box text is a title, a blank line, then for each file a heading and one "  - " line per
    // key. A blank line separates the files, and nothing follows the last key.
    EXPECT_EQ(preview_ok(),
              "Anteprima valori elaborati:\n"
              "\n"
              "File 1 / colonna 'Codice':\n"
              "  - ab-1\n"
              "  - \n"
              "  - ab-1\n"
              "  - 42\n"
              "  - 12.5\n"
              "\n"
              "File 2 / colonna 'K':\n"
              "  - k1\n  - k2\n  - k3\n  - \n  - k5\n  - k6\n  - k7\n  - k8\n  - k9\n  - k10");
}

// An empty table still gets its heading. The heading is followed at once by the blank line that
// separates it from file 2.
TEST_F(PreviewTest, AFileWithNoRowsStillShowsItsHeading) {
    load_pair(column_table({}), column_table(texts({"A"})));
    EXPECT_EQ(preview_ok(),
              "Anteprima valori elaborati:\n\nFile 1 / colonna 'K':\n\nFile 2 / colonna 'K':\n  - a");
}

// With the defaults " Ab c " becomes "ab c". With stripping off and upper case on, file 1 keeps
// its outer spaces (" AB C "). For file 2, removing spaces and the "[^0-9]" regex turn "Zz 9" into
// "9".
TEST_F(PreviewTest, OptionsChangedBetweenTwoPreviewsShowTheNewKeys) {
    load_pair(column_table(texts({" Ab c ", "x-1"})), column_table(texts({"Zz 9"})));
    EXPECT_EQ(preview_ok(),
              "Anteprima valori elaborati:\n\nFile 1 / colonna 'K':\n  - ab c\n  - x-1\n\nFile 2 / colonna 'K':\n"
              "  - zz 9");

    app().set_bool(field::strip_spaces_1, false);
    app().set_bool(field::uppercase_1, true);
    app().set_bool(field::remove_internal_spaces_2, true);
    app().set_bool(field::regex_enabled_2, true);
    app().set_text(field::regex_pattern_2, "[^0-9]");
    EXPECT_EQ(preview_ok(),
              "Anteprima valori elaborati:\n\nFile 1 / colonna 'K':\n  -  AB C \n  - X-1\n\nFile 2 / colonna 'K':\n"
              "  - 9");
    // Nothing was added to the stored tables.
    EXPECT_EQ(app().table(1)->column_count(), 1u);
    EXPECT_EQ(app().table(2)->column_count(), 1u);
}

TEST_F(PreviewTest, WritesNothingOnDisk) {
    load_pair(column_table(texts({"a"})), column_table(texts({"a"})));
    // The listing is taken after loading, so any file the preview created, temporary ones
    // included, would show up as a difference.
    const std::string listing = scratch().listing();
    preview_ok();
    EXPECT_EQ(scratch().listing(), listing);
    EXPECT_EQ(scratch().listing(), "file1.xlsx;file2.xlsx;");
}

// The checks are made in order. A missing file comes first. A blank output path comes next, even
// though the preview writes nothing. Then file 1's rules are checked, then file 2's. Each step
// mends the last failure so the next check speaks.
TEST_F(PreviewTest, FailuresShowTheMessageAloneThenLogIt) {
    preview_fails(load_file_message(1));
    load_pair(column_table(texts({"a"})), column_table(texts({"b"})));

    // A path made only of spaces counts as no path.
    app().set_text(field::output_path, "   ");
    preview_fails(kChooseOutputPathMessage);
    // Putting back the fixture's path lets the checks reach the key rules.
    app().set_text(field::output_path, output_path());

    app().set_bool(field::regex_enabled_1, true);
    app().set_bool(field::regex_enabled_2, true);  // its empty pattern is never reached
    app().set_text(field::regex_pattern_1, "(a");
    // The message includes the regex engine's own error text and its offset.
    preview_fails("Regex File 1 non valida: missing closing parenthesis at offset 2");

    app().set_text(field::regex_pattern_1, "a");
    preview_fails(regex_without_pattern_message(2));

    app().set_text(field::regex_pattern_2, "b");
    // With both patterns valid the preview succeeds. This shows every earlier failure was mended.
    preview_ok();
    // reset_form leaves no loaded file, so the first check fails again.
    app().reset_form();
    preview_fails(load_file_message(1));
}

// Brackets, dollar signs, braces and backslashes mean something to Tcl. They must show as plain
// text, in the column label as in the cells.
TEST_F(PreviewTest, KeysAndLabelsWithTclCharactersShowAsThemselves) {
    const std::string label = "[Código] $x \xF0\x9F\x98\x80";
    SheetTable odd = make_table({label}, {{text("[exit 3]")}, {text("${x}")}, {text("{")}, {text("a\\b")},
                                          {text("\xF0\x9F\x98\x80 \xF0\x9D\x84\x9E")}});
    load_pair(odd, column_table(texts({"}"})));
    ASSERT_EQ(app().get_text(field::column1_name), label);
    // Case folding is turned off, so the keys shown must equal the cell texts byte for byte.
    app().set_bool(field::case_insensitive, false);
    EXPECT_EQ(preview_ok(), "Anteprima valori elaborati:\n\nFile 1 / colonna '" + label +
                                "':\n  - [exit 3]\n  - ${x}\n  - {\n  - a\\b\n  - \xF0\x9F\x98\x80 \xF0\x9D\x84\x9E"
                                "\n\nFile 2 / colonna 'K':\n  - }");
    // No global x exists afterwards, so no "$x" or "${x}" text was read or set as a variable.
    EXPECT_EQ(tk({"info", "exists", "::x"}), "0");
}

}  // namespace
}  // namespace brelvo::test
