// Keys of several columns through the window: the further key columns picked
// in their drop-downs, every shape run and read back, the preview's heading
// and the refusals of the validation.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "compare/compare_messages.hpp"
#include "compare/run_messages.hpp"
#include "support/loaded_app_fixture.hpp"
#include "workbook/cells/cell_text.hpp"

namespace brelvo::test {
namespace {

using App = ExcelComparatorApp;
using testing::labels_of;
using testing::make_table;
using testing::text;

// The same article code from two suppliers; file 2 has its columns in
// another order. By code and supplier:
//   keys1: a1 | acme, a1 | beta, b2 | acme
//   keys2: a1 | beta, c3 | acme, a1 | acme
SheetTable file1() {
    // "Beta " carries a trailing space and "acme" is lower case, so they match file 2's "BETA" and
    // "Acme" only through trimming and ignore case.
    return make_table({"Codice", "Fornitore", "Prezzo"}, {
                                                             {text("A1"), text("ACME"), std::int64_t{10}},
                                                             {text("A1"), text("Beta "), std::int64_t{11}},
                                                             {text("B2"), text("acme"), std::int64_t{12}},
                                                         });
}
// Supplier comes first and code last here, yet the keys still read code | supplier, because parts
// follow the order the key columns were chosen, not the sheet's order; " A1" trims to "a1".
SheetTable file2() {
    return make_table({"Forn.", "Qta", "Cod."}, {
                                                    {text("BETA"), std::int64_t{1}, text("a1")},
                                                    {text("ACME"), std::int64_t{2}, text("C3")},
                                                    {text("Acme"), std::int64_t{3}, text(" A1")},
                                                });
}

class KeyColumnsTest : public LoadedAppTest {
protected:
    void SetUp() override {
        LoadedAppTest::SetUp();
        // If the base fixture skipped the test or failed fatally, loading and picking would run
        // against an app that is not ready, so they are skipped.
        if (IsSkipped() || HasFatalFailure()) return;
        load_pair(file1(), file2());
        // File 2's comparison column, then the supplier as the second key
        // column of each file, chosen in the drop-downs as a user would.
        pick(App::column2_combo, "Cod.");
        // Both files get a second key column; later tests show that a mismatch in the number of
        // key columns refuses the run.
        pick(App::column1_2_combo, "Fornitore");
        pick(App::column2_2_combo, "Forn.");
    }

    /// Chooses `entry` in the read-only drop-down `combo` by its position in the list.
    void pick(const char* combo, const std::string& entry) {
        // Reads the entries the drop-down offers, so picking a label it does not list fails the
        // test instead of slipping a value past the widget.
        const std::vector<std::string> entries = tk_list({combo, "cget", "-values"});
        const auto at = std::find(entries.begin(), entries.end(), entry);
        ASSERT_NE(at, entries.end()) << entry << " is not offered by " << combo;
        tk({combo, "current", static_cast<int>(at - entries.begin())});
        // Setting the selection by index does not raise <<ComboboxSelected>> in Tk, so the event
        // is fired by hand to run the selection handling a click would; the name-field checks at
        // the start of the first test depend on it.
        tk({"event", "generate", combo, "<<ComboboxSelected>>"});
    }

    SheetTable run_and_read() {
        // Removes any earlier output and clears the recorded dialogs, so the file read back and
        // the single Info box belong to this run alone.
        std::filesystem::remove(output_path());
        dialogs().calls.clear();
        app().run_comparison();
        EXPECT_EQ(dialogs().boxes().size(), 1u);
        EXPECT_EQ(dialogs().boxes().at(0).box_kind, BoxKind::Info) << dialogs().boxes().at(0).text;
        return read_sheet(output_path(), list_sheets(output_path()).at(0));
    }

    /// The message of the error box of a run.
    std::string run_refusal() {
        dialogs().calls.clear();
        app().run_comparison();
        // "(no box)" stands in when nothing was shown, so a silent run fails the comparison with a
        // readable value.
        return dialogs().boxes().empty() ? "(no box)" : dialogs().boxes().back().text;
    }
};

TEST_F(KeyColumnsTest, EveryShapeMatchesBySupplierAndCode) {
    EXPECT_EQ(app().get_text(field::column1_name_2), "Fornitore");
    EXPECT_EQ(app().get_text(field::column2_name_2), "Forn.");
    // By code and supplier only a1 | acme and a1 | beta occur in both files, so "equal" keeps
    // those rows, "different" keeps b2 | acme or c3 | acme, and the outer join leaves the side a
    // key is missing from blank.
    const struct {
        const char* output;
        const char* condition;
        const char* join;
        std::vector<std::string> labels;
        std::vector<std::vector<std::string>> rows;  // the texts of each row, blank cells as ""
    } cases[] = {
        {"matched_file1", "equal", "left", {"Codice", "Fornitore", "Prezzo", "brelvo_processed_key"},
         {{"A1", "ACME", "10", "a1 | acme"}, {"A1", "Beta ", "11", "a1 | beta"}}},
        {"matched_file1", "different", "left", {"Codice", "Fornitore", "Prezzo", "brelvo_processed_key"},
         {{"B2", "acme", "12", "b2 | acme"}}},
        {"matched_file2", "equal", "left", {"Forn.", "Qta", "Cod.", "brelvo_processed_key"},
         {{"BETA", "1", "a1", "a1 | beta"}, {"Acme", "3", " A1", "a1 | acme"}}},
        {"matched_file2", "different", "left", {"Forn.", "Qta", "Cod.", "brelvo_processed_key"},
         {{"ACME", "2", "C3", "c3 | acme"}}},
        {"joined",
         "equal",
         "inner",
         {"brelvo_processed_key", "Codice", "Fornitore", "Prezzo", "Forn.", "Qta", "Cod.", "_merge"},
         {{"a1 | acme", "A1", "ACME", "10", "Acme", "3", " A1", "both"},
          {"a1 | beta", "A1", "Beta ", "11", "BETA", "1", "a1", "both"}}},
        {"joined",
         "different",
         "outer",
         {"brelvo_processed_key", "Codice", "Fornitore", "Prezzo", "Forn.", "Qta", "Cod.", "_merge"},
         {{"b2 | acme", "B2", "acme", "12", "", "", "", "left_only"},
          {"c3 | acme", "", "", "", "ACME", "2", "C3", "right_only"}}},
    };
    // Every case reconfigures output, condition and join on the same loaded pair, and SCOPED_TRACE
    // names the case in any failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.output) + " / " + c.condition + " / " + c.join);
        app().set_text(field::output_mode, c.output);
        app().set_text(field::compare_mode, c.condition);
        app().set_text(field::join_mode, c.join);
        const SheetTable out = run_and_read();
        EXPECT_EQ(labels_of(out), c.labels);
        ASSERT_EQ(out.row_count(), c.rows.size());
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            for (std::size_t col = 0; col < c.rows[r].size(); ++col) {
                std::string cell;
                // Reads each cell in its text form, so numbers compare as "10" and blank cells as
                // "".
                append_cell_text(out, r, col, cell);
                EXPECT_EQ(cell, c.rows[r][col]) << "row " << r << " column " << c.labels[col];
            }
        }
    }
}

TEST_F(KeyColumnsTest, TheChangeReportShowsEveryKeyColumnOfBothFiles) {
    app().set_text(field::output_mode, "differences");
    dialogs().calls.clear();
    app().run_comparison();
    ASSERT_EQ(dialogs().boxes().size(), 1u);
    EXPECT_EQ(dialogs().boxes()[0].box_kind, BoxKind::Info) << dialogs().boxes()[0].text;
    const SheetTable changed = read_sheet(output_path(), "Modificati");
    // The changed sheet lists each file's key columns in their chosen order, each tagged with its
    // file, after the derived key.
    EXPECT_EQ(labels_of(changed), (std::vector<std::string>{"brelvo_processed_key", "Codice (File 1)",
                                                            "Fornitore (File 1)", "Cod. (File 2)", "Forn. (File 2)",
                                                            "Colonne modificate"}));
    const SheetTable summary = read_sheet(output_path(), "Riepilogo");
    std::vector<std::string> key_lines;
    for (std::size_t r = 0; r < summary.row_count(); ++r) {
        // Summary rows whose first cell starts with "Colonna chiave" carry, in their second cell,
        // that file's key columns joined by " + ".
        if (summary.text(r, 0).starts_with("Colonna chiave")) key_lines.emplace_back(summary.text(r, 1));
    }
    EXPECT_EQ(key_lines, (std::vector<std::string>{"Codice + Fornitore", "Cod. + Forn."}));
    const SheetTable only1 = read_sheet(output_path(), "Solo nel File 1");
    ASSERT_EQ(only1.row_count(), 1u);
    // b2 | acme is file 1's only key that has no partner, and in this sheet the fourth column
    // holds it.
    EXPECT_EQ(only1.text(0, 3), "b2 | acme");
}

TEST_F(KeyColumnsTest, PreviewHeadsEachFileWithItsKeyColumns) {
    app().preview_transformed_values();
    ASSERT_EQ(dialogs().boxes().size(), 1u);
    // The keys appear in row order, under headings naming both chosen columns in order.
    EXPECT_EQ(dialogs().boxes()[0].text,
              "Anteprima valori elaborati:\n\n"
              "File 1 / colonne 'Codice' + 'Fornitore':\n  - a1 | acme\n  - a1 | beta\n  - b2 | acme\n\n"
              "File 2 / colonne 'Cod.' + 'Forn.':\n  - a1 | beta\n  - c3 | acme\n  - a1 | acme");
}

TEST_F(KeyColumnsTest, ChoosingNoneAgainGivesTheKeyOfOneColumn) {
    pick(App::column1_2_combo, "(nessuna)");
    // Clearing only file 1's second column leaves one key column against two, so the run is
    // refused.
    EXPECT_EQ(run_refusal(), run_failure_box(kDifferentKeyCountsMessage));
    pick(App::column2_2_combo, "(nessuna)");
    app().set_text(field::output_mode, "matched_file1");
    const SheetTable out = run_and_read();
    // With both files back to one column the keys are bare codes, so both "A1" rows of file 1 meet
    // file 2's "a1" and " A1", while "B2" finds no partner.
    EXPECT_EQ(out.row_count(), 2u);  // "A1" of both suppliers meets file 2's codes
    EXPECT_EQ(out.text(0, 3), "a1");
}

TEST_F(KeyColumnsTest, RefusalsOfTheFurtherKeyColumnsReachTheRunAndThePreview) {
    pick(App::column1_3_combo, "Prezzo");
    // A third key column on file 1 alone gives three columns against two, so the run is refused
    // again.
    EXPECT_EQ(run_refusal(), run_failure_box(kDifferentKeyCountsMessage));
    pick(App::column2_2_combo, "(nessuna)");
    pick(App::column2_3_combo, "Qta");
    // With file 2's second column cleared, its third column stands without a second and is refused
    // with that file's message.
    EXPECT_EQ(run_refusal(), run_failure_box(second_key_column_first_message(2)));
    // A column the sheet does not have (the field holds a name from elsewhere).
    pick(App::column2_2_combo, "Forn.");
    // Writing the field directly bypasses the drop-down, so the form holds a name the sheet lacks
    // and only the validation stops it.
    app().set_text(field::column2_name_3, "Colore");
    dialogs().calls.clear();
    app().preview_transformed_values();
    ASSERT_EQ(dialogs().boxes().size(), 1u);
    EXPECT_EQ(dialogs().boxes()[0].text, missing_key_column_message(2, 2));
    // None of the refused runs nor the preview wrote an output file.
    EXPECT_FALSE(std::filesystem::exists(output_path()));
}

}  // namespace
}  // namespace brelvo::test
