// "Avvia" end to end: two workbooks loaded through the file handlers, the
// run, and the written workbook read back.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "compare/compare_messages.hpp"
#include "support/comparison_pair.hpp"
#include "support/loaded_app_fixture.hpp"
#include "workbook/cells/cell_text.hpp"

namespace brelvo::test {
namespace {

using testing::file1;
using testing::file2;
using testing::kJoinedLabels;
using testing::kKeys1;
using testing::kKeys2;
using testing::kPairs;
using testing::labels_of;
using testing::make_table;
using testing::N;
using testing::Pair;
using testing::read_bytes;
using testing::text;
using testing::write_bytes;

// One row of the expectation table. The given output shape and condition must write `rows`, in
// that order, for every join kind in `joins`. In a Pair, left and right are row numbers in file 1
// and file 2, and N marks a side with no row.
struct Expectation {
    const char* output;
    const char* condition;
    std::vector<const char*> joins;
    std::vector<Pair> rows;
};

// The join kinds to use where the shape or condition makes the join kind irrelevant, so that all
// four must give the same rows.
const std::vector<const char*> kAllJoins{"left", "right", "inner", "outer"};
// Matched shapes ignore the join kind; under equality every join kind keeps the pairs alone.
const std::vector<Expectation> kExpectations{
    {"matched_file1", "equal", kAllJoins, {{0, N}, {1, N}, {2, N}, {4, N}}},
    {"matched_file1", "different", kAllJoins, {{3, N}}},
    {"matched_file2", "equal", kAllJoins, {{N, 0}, {N, 2}, {N, 3}, {N, 4}, {N, 5}}},
    {"matched_file2", "different", kAllJoins, {{N, 1}}},
    {"joined", "equal", kAllJoins, kPairs},
    {"joined", "different", {"left"}, {{3, N}}},
    {"joined", "different", {"right"}, {{N, 1}}},
    {"joined", "different", {"inner"}, {}},
    {"joined", "different", {"outer"}, {{3, N}, {N, 1}}},
    // "Tutte le righe": every row of the shape; a join keeps what its kind gives.
    {"matched_file1", "all", kAllJoins, {{0, N}, {1, N}, {2, N}, {3, N}, {4, N}}},
    {"matched_file2", "all", kAllJoins, {{N, 0}, {N, 1}, {N, 2}, {N, 3}, {N, 4}, {N, 5}}},
    {"joined", "all", {"left"}, {{0, 0}, {0, 3}, {1, 0}, {1, 3}, {2, 2}, {2, 5}, {3, N}, {4, 4}}},
    {"joined", "all", {"right"}, {{0, 0}, {1, 0}, {N, 1}, {2, 2}, {0, 3}, {1, 3}, {4, 4}, {2, 5}}},
    {"joined", "all", {"inner"}, kPairs},
    {"joined", "all", {"outer"}, {{0, 0}, {0, 3}, {1, 0}, {1, 3}, {2, 2}, {2, 5}, {3, N}, {4, 4}, {N, 1}}},
};

// The joined columns: the key, then "Codice" of both files side by side,
// file 1's other columns, file 2's other column, the origin. Each entry is
// the file (1 or 2) and its column, 0 for the key and the origin.
const std::vector<std::pair<int, std::size_t>> kJoinedSources{{0, 0}, {1, 0}, {2, 0}, {1, 1},
                                                              {1, 2}, {2, 1}, {0, 0}};

// A workbook stores no empty text: the writer leaves such a cell blank.
CellValue stored(const std::string& key) { return key.empty() ? CellValue{Empty{}} : CellValue{key}; }

// Each test starts with the shared file1()/file2() pair loaded through the file handlers.
// loaded_log_ records the log at that moment, so a test can compare only what its own run
// appended.
class RunTest : public LoadedAppTest {
protected:
    void SetUp() override {
        LoadedAppTest::SetUp();
        // When the base setup skipped or failed there is no usable app to load into, so the setup
        // stops here.
        if (IsSkipped() || HasFatalFailure()) return;
        load_pair(file1(), file2());
        loaded_log_ = log_contents();
    }

    /// The log as it stood once both files were loaded.
    std::string loaded_log_;

    /// The one sheet of the workbook the run wrote.
    SheetTable read_output() const { return read_sheet(output_path(), list_sheets(output_path()).at(0)); }

    /// Checks the workbook written by the run: the rows of the expectation,
    /// every cell against the loaded tables it shows.
    void expect_written(const Expectation& e) {
        // The expected cells come from the tables the app actually loaded, so the check holds
        // whatever reading did to the values.
        const SheetTable& t1 = *app().table(1);
        const SheetTable& t2 = *app().table(2);
        const SheetTable out = read_output();
        const std::string shape = e.output;
        // The matched shapes write the file's own columns and then brelvo_processed_key last. The
        // joined shape has its own fixed label list.
        if (shape == "matched_file1")
            ASSERT_EQ(labels_of(out), (std::vector<std::string>{"Codice", "Nome", "Prezzo", "brelvo_processed_key"}));
        else if (shape == "matched_file2")
            ASSERT_EQ(labels_of(out), (std::vector<std::string>{"Codice", "Qta", "brelvo_processed_key"}));
        else
            ASSERT_EQ(labels_of(out), kJoinedLabels);
        // Checking the row count first, with ASSERT, keeps the loop below from reading rows the
        // output lacks.
        ASSERT_EQ(out.row_count(), e.rows.size());
        for (std::size_t r = 0; r < e.rows.size(); ++r) {
            SCOPED_TRACE("row " + std::to_string(r));
            const Pair p = e.rows[r];
            // col moves across the whole output row. expect_side advances it past one file's
            // columns, so the key check after it reads the next column.
            std::size_t col = 0;
            auto expect_side = [&](const SheetTable& t, int row) {
                for (std::size_t c = 0; c < t.column_count(); ++c, ++col) {
                    // N for this side gives blank cells. In the matched shapes the side shown
                    // always has a row.
                    const CellValue want = row == N ? CellValue{Empty{}} : t.value(static_cast<std::size_t>(row), c);
                    EXPECT_EQ(out.value(r, col), want) << out.column_label(col);
                }
            };
            // The key comes from whichever side has a row. kKeys1 and kKeys2 hold the processed
            // key of each row of the two files.
            const std::string key = p.left != N ? kKeys1[p.left] : kKeys2[p.right];
            if (shape == "matched_file1") {
                expect_side(t1, p.left);
                // stored() is used because an empty key is written as a blank cell, not as empty
                // text.
                EXPECT_EQ(out.value(r, col), stored(key));
            } else if (shape == "matched_file2") {
                expect_side(t2, p.right);
                EXPECT_EQ(out.value(r, col), stored(key));
            } else {
                // The origin column text follows from which side is missing, e.g. {3, N} gives
                // "left_only".
                const char* merge = p.left == N ? "right_only" : p.right == N ? "left_only" : "both";
                // kJoinedSources drives the columns. File 0 is the key at column 0 and the origin
                // in the last column. Trace for {3, N}: column 0 is kKeys1[3], the file 2 columns
                // are Empty, and the last column is "left_only".
                for (col = 0; col < kJoinedSources.size(); ++col) {
                    const auto [file, c] = kJoinedSources[col];
                    const int row = file == 1 ? p.left : p.right;
                    const CellValue want = file == 0 ? (col == 0 ? stored(key) : CellValue{std::string(merge)})
                                           : row == N ? CellValue{Empty{}}
                                                      : (file == 1 ? t1 : t2).value(static_cast<std::size_t>(row), c);
                    EXPECT_EQ(out.value(r, col), want) << out.column_label(col);
                }
            }
        }
    }

    /// Everything the log shows for a successful run of `rows` rows.
    static std::string success_log(const char* label, std::size_t rows, const std::string& path) {
        // A success writes two entries: the start, then the result. The second ends with the path
        // line. label is the Italian name of the condition.
        return "Avvio elaborazione...\nElaborazione completata con condizione di " + std::string(label) +
               ". Righe prodotte: " + std::to_string(rows) + "\nFile generato: " + path + "\n";
    }

    /// Runs and checks the failure path: the two entries, then the error box.
    void expect_run_fails(const std::string& message, const std::string& kind, const std::string& phase,
                          bool started = true) {
        // started is false for validation failures. The run is refused before "Avvio
        // elaborazione..." is logged, so the expected entries leave it out.
        const std::string before = log_contents();
        dialogs().calls.clear();
        app().run_comparison();
        // The diagnostic report is also the status line, so the status check compares against it.
        const std::string report =
            "Rapporto diagnostico\nTipo: " + kind + "\nMessaggio: " + message + "\nFase: run_comparison / " + phase;
        const std::string entries = std::string(started ? "Avvio elaborazione...\n" : "") +
                                    "Errore durante l'elaborazione: " + message + "\n" + report + "\n";
        EXPECT_EQ(log_since(before), entries);
        EXPECT_EQ(status(), report);
        ASSERT_EQ(dialogs().calls.size(), 1u);
        const DialogCall& box = dialogs().calls[0];
        EXPECT_EQ(box.type, DialogCall::Type::Box);
        EXPECT_EQ(box.box_kind, BoxKind::Error);
        EXPECT_EQ(box.title, "Brelvo Excel Comparator");
        EXPECT_EQ(box.text, "Errore durante l'elaborazione:\n" + message);
        // log_at_call equal to before + entries shows the box opened only after both entries were
        // written.
        EXPECT_EQ(box.log_at_call, before + entries) << "the box comes after both entries";
    }
};

// Each expectation is run under each of its join kinds on the same loaded pair, and the written
// rows are checked cell by cell.
TEST_F(RunTest, EveryOutputModeConditionAndJoinKindWritesTheExpectedRows) {
    // The labels are kept to show, after all the runs, that running changes nothing in the stored
    // tables.
    const std::vector<std::string> labels1 = labels_of(*app().table(1));
    for (const Expectation& e : kExpectations) {
        for (const char* join : e.joins) {
            SCOPED_TRACE(std::string(e.output) + " / " + e.condition + " / " + join);
            app().set_text(field::output_mode, e.output);
            app().set_text(field::compare_mode, e.condition);
            app().set_text(field::join_mode, join);
            // The output is removed before each run, so a file left by the previous combination
            // cannot pass for this one.
            std::filesystem::remove(output_path());
            const std::string before = log_contents();
            dialogs().calls.clear();

            app().run_comparison();

            const std::string condition = e.condition;
            // Maps each condition to its log wording. "all" falls to the last branch, "nessun
            // filtro".
            const char* label = condition == "equal"       ? "uguaglianza"
                                : condition == "different" ? "disuguaglianza"
                                                           : "nessun filtro";
            EXPECT_EQ(log_since(before), success_log(label, e.rows.size(), output_path()));
            ASSERT_EQ(dialogs().calls.size(), 1u);
            EXPECT_EQ(dialogs().calls[0].box_kind, BoxKind::Info);
            EXPECT_EQ(dialogs().calls[0].text, "File Excel generato correttamente.\n\nRighe prodotte: " +
                                                   std::to_string(e.rows.size()) + "\nPercorso: " + output_path());
            expect_written(e);
        }
    }
    // The stored tables are exactly as loaded: no key column was added to them.
    EXPECT_EQ(labels_of(*app().table(1)), labels1);
    // File 2 still has its two loaded columns, Codice and Qta.
    EXPECT_EQ(app().table(2)->column_count(), 2u);
}

// The change report chosen with its radio button and started with "Avvia":
// its own log entries and box, and the five sheets, whatever the condition
// and the join kind say (they are not read for it).
TEST_F(RunTest, TheChangeReportRadioButtonWritesTheFiveSheetsAndReportsTheirRows) {
    // With the default trimming and case folding, a meets A at the same price and b meets B at 2.0
    // against 2.5, which makes one changed key. C is only in file 1. d and "D " both become "d",
    // which gives one repeated key and two rows only in file 2.
    load_pair(make_table({"Codice", "Prezzo", "Nota"}, {{text("A"), 1.0, text("x")},
                                                         {text("B"), 2.0, text("y")},
                                                         {text("C"), 3.0, text("z")}}),
              make_table({"Codice", "Prezzo"}, {{text("a"), 1.0}, {text("b"), 2.5}, {text("d"), 4.0}, {text("D "), 4.0}}));
    // Invoking the radio button through Tk sets output_mode through the widget itself, as a click
    // would.
    tk({std::string(ExcelComparatorApp::output_section) + ".differences", "invoke"});
    EXPECT_EQ(app().get_text(field::output_mode), "differences");
    app().set_text(field::compare_mode, "different");
    // A join kind that names no kind at all: the report must not read it, or the run would fail.
    app().set_text(field::join_mode, "non usato");
    const std::string before = log_contents();

    // The run is started through the button's own command rather than run_comparison().
    tk({std::string(ExcelComparatorApp::actions_section) + ".run", "invoke"});

    EXPECT_EQ(log_since(before), "Avvio elaborazione...\nReport delle differenze completato: 1 chiavi modificate, 1 "
                                 "righe solo nel File 1, 2 righe solo nel File 2, 1 chiavi ripetute.\nFile generato: " +
                                     output_path() + "\n");
    const auto boxes = dialogs().boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].box_kind, BoxKind::Info);
    EXPECT_EQ(boxes[0].title, "Brelvo Excel Comparator");
    EXPECT_EQ(boxes[0].text, "File Excel generato correttamente.\n\nChiavi modificate: 1\nRighe solo nel File 1: "
                             "1\nRighe solo nel File 2: 2\nChiavi ripetute: 1\nPercorso: " +
                                 output_path());
    ASSERT_EQ(list_sheets(output_path()), (std::vector<std::string>{"Riepilogo", "Modificati", "Solo nel File 1",
                                                                    "Solo nel File 2", "Chiavi ripetute"}));
    const SheetTable summary = read_sheet(output_path(), "Riepilogo");
    // The first rows of the summary give, in column 1, the source path, the sheet name and the key
    // column of file 1.
    EXPECT_EQ(summary.value(0, 1), CellValue{app().source_path(1)});
    EXPECT_EQ(summary.value(1, 1), CellValue{app().get_text(field::sheet1_name)});
    EXPECT_EQ(summary.value(2, 1), CellValue{std::string("Codice")});
    const SheetTable changed = read_sheet(output_path(), "Modificati");
    ASSERT_EQ(changed.row_count(), 1u);
    EXPECT_EQ(changed.value(0, 0), CellValue{std::string("b")});
    // For key b, columns 3 and 4 hold file 1's and file 2's Prezzo.
    EXPECT_EQ(changed.value(0, 3), CellValue{std::int64_t{2}});  // read back by the whole-number rule
    EXPECT_EQ(changed.value(0, 4), CellValue{2.5});
    EXPECT_EQ(read_sheet(output_path(), "Solo nel File 2").row_count(), 2u);
}

TEST_F(RunTest, SuccessIsReportedInTheLogThenInTheBox) {
    // Under the default equality condition the fixture pair gives four rows. After a success the
    // status shows the written path.
    app().run_comparison();
    const std::string entries = success_log("uguaglianza", 4, output_path());
    EXPECT_EQ(log_since(loaded_log_), entries);
    EXPECT_EQ(status(), "File generato: " + output_path());
    const auto boxes = dialogs().boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Brelvo Excel Comparator");
    EXPECT_EQ(boxes[0].text, "File Excel generato correttamente.\n\nRighe prodotte: 4\nPercorso: " + output_path());
    EXPECT_EQ(boxes[0].log_at_call, log_contents());
}

TEST_F(RunTest, ATypedPathWithSurroundingSpacesIsWrittenToTheTrimmedPath) {
    const std::string path = scratch() / "digitato.xlsx";
    // Editing the entry widget directly stands for typing, including the leading spaces and the
    // trailing tab.
    tk({std::string(ExcelComparatorApp::output_section) + ".path", "delete", 0, "end"});
    tk({std::string(ExcelComparatorApp::output_section) + ".path", "insert", 0, "  " + path + " \t"});
    app().run_comparison();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(scratch().listing(), "digitato.xlsx;file1.xlsx;file2.xlsx;");
    EXPECT_EQ(log_since(loaded_log_), success_log("uguaglianza", 4, path));
    // The run trims only the path it uses. The entry keeps the raw text.
    EXPECT_EQ(app().get_text(field::output_path), "  " + path + " \t");  // the field keeps what was typed
}

// The options are read when the run starts, not when the files are loaded, so changes made after
// loading take effect without a reload.
TEST_F(RunTest, TheRunReadsTheOptionsOfTheMoment) {
    // Upper case on file 2 only: with the shared case option off no key meets.
    app().set_bool(field::case_insensitive, false);
    app().set_bool(field::uppercase_2, true);
    app().run_comparison();
    {
        // A1, "" and 7 meet; a1 (row 1) and B2 do not.
        const SheetTable out = read_output();
        // status() is printed on failure so an error from the run shows in the test output.
        ASSERT_EQ(out.row_count(), 3u) << status();
        EXPECT_EQ(out.value(0, 1), CellValue{std::string("alfa")});
        EXPECT_EQ(out.value(1, 1), CellValue{std::string("vuoto")});
        EXPECT_EQ(out.value(2, 1), CellValue{std::string("sette")});
    }
    // A regex on file 1 that turns "b2" into "c3" adds a match, without reloading.
    app().set_bool(field::case_insensitive, true);
    app().set_bool(field::uppercase_2, false);
    app().set_bool(field::regex_enabled_1, true);
    // The pattern matches "b" followed by one digit on its own. The replacement "c3" is literal,
    // so "b2" becomes "c3".
    app().set_text(field::regex_pattern_1, "^b(\\d)$");
    app().set_text(field::regex_repl_1, "c3");
    app().run_comparison();
    const SheetTable out = read_output();
    ASSERT_EQ(out.row_count(), 5u);
    // In the matched_file1 layout column 3 is brelvo_processed_key. Row 3 is the match the regex
    // added.
    EXPECT_EQ(out.value(3, 3), CellValue{std::string("c3")});
}

TEST_F(RunTest, ValidationStopsTheRunInItsOrder) {
    // Each step mends the check that failed last, so the next check in the
    // order must be the one that speaks; later checks are broken all along.
    app().reset_form();
    // The output path is emptied at the start, so the path checks at the end fail on it and not on
    // a leftover value.
    app().set_text(field::output_path, "");
    expect_run_fails(load_file_message(1), "ValidationError", "validazione", false);
    load(1, scratch() / "file1.xlsx");
    expect_run_fails(load_file_message(2), "ValidationError", "validazione", false);
    load(2, scratch() / "file2.xlsx");
    app().set_text(field::column1_name, "");
    app().set_text(field::column2_name, "");
    expect_run_fails(choose_column_message(1), "ValidationError", "validazione", false);
    app().set_text(field::column1_name, "Nome");
    expect_run_fails(choose_column_message(2), "ValidationError", "validazione", false);
    // Column names are matched exactly, so "nome" lowercase does not name the "Nome" column.
    app().set_text(field::column1_name, "nome");  // exact, case-sensitive
    // The trailing space is not trimmed from a column name, so "Codice " is missing from file 2.
    app().set_text(field::column2_name, "Codice ");
    expect_run_fails(missing_column_message(1), "ValidationError",
                     "validazione", false);
    app().set_text(field::column1_name, "Nome");
    expect_run_fails(missing_column_message(2), "ValidationError",
                     "validazione", false);
    app().set_text(field::column2_name, "Qta");
    expect_run_fails(kChooseOutputPathMessage, "ValidationError", "validazione", false);
    app().set_text(field::output_path, " \t\xC2\xA0");
    // A path made only of these blank characters is still treated as no path.
    expect_run_fails(kChooseOutputPathMessage, "ValidationError", "validazione", false);
    // None of the refused runs created a file.
    EXPECT_EQ(scratch().listing(), "file1.xlsx;file2.xlsx;");
}

// The rules of file 1 are applied before anything of file 2, so file 2's invalid pattern stays
// hidden while file 1 fails.
TEST_F(RunTest, ARuleFailureOfFile1StopsBeforeFile2IsLookedAt) {
    app().set_bool(field::regex_enabled_1, true);
    app().set_bool(field::regex_enabled_2, true);
    app().set_text(field::regex_pattern_2, "(");  // would fail too, but is never reached
    expect_run_fails(regex_without_pattern_message(1), "RuleError", "chiavi del File 1");
    app().set_text(field::regex_pattern_1, ".");
    // Once pattern 1 is valid, file 2's error appears, with the phase naming file 2.
    expect_run_fails("Regex File 2 non valida: missing closing parenthesis at offset 1", "RuleError",
                     "chiavi del File 2");
    // Neither rule failure wrote an output.
    EXPECT_FALSE(std::filesystem::exists(output_path()));
}

// The change report fails as every run fails: a rule of file 1, an output
// that is a loaded workbook, and a report too wide for a worksheet (8,200
// shared columns make 16,404 columns of "Modificati") leave no file behind.
TEST_F(RunTest, AChangeReportFailureTakesTheRunsFailurePath) {
    // The change report also goes through the rule check of file 1 and fails in the same phase as
    // a plain run.
    app().set_text(field::output_mode, "differences");
    app().set_bool(field::regex_enabled_1, true);
    expect_run_fails(regex_without_pattern_message(1), "RuleError", "chiavi del File 1");
    app().set_bool(field::regex_enabled_1, false);
    EXPECT_FALSE(std::filesystem::exists(output_path()));

    std::vector<std::string> labels{"Codice"};
    // Both files share "Codice" and 8,200 other labels. The single row is the same in both files.
    for (int c = 0; c < 8200; ++c) labels.push_back("C" + std::to_string(c));
    std::vector<CellValue> row(labels.size(), CellValue{std::int64_t{1}});
    row[0] = text("A");
    load_pair(make_table(labels, {row}), make_table(labels, {row}));
    app().set_text(field::output_mode, "differences");
    const std::string before = log_contents();
    app().run_comparison();
    // The message writes the counts with a dot as the thousands separator.
    EXPECT_NE(log_since(before).find("Errore durante l'elaborazione: La tabella da scrivere ha 16.404 colonne, ma "
                                     "un foglio Excel ne può contenere al massimo 16.384."),
              std::string::npos)
        << log_since(before);
    // The width is refused before any file is written.
    EXPECT_FALSE(std::filesystem::exists(output_path()));
}

TEST_F(RunTest, AnOutputPathThatIsALoadedWorkbookIsRefusedAndTheWorkbookKept) {
    const std::string source1 = scratch() / "file1.xlsx";
    const std::string source2 = scratch() / "file2.xlsx";
    const std::string bytes1 = read_bytes(source1);
    const std::string bytes2 = read_bytes(source2);
    // An output path equal to a loaded source is refused in the "lettura delle scelte" phase,
    // before any write.
    app().set_text(field::output_path, source1);
    expect_run_fails(output_is_source_message(1), "ValidationError",
                     "lettura delle scelte");
    // Another spelling of the same file is the same file.
    app().set_text(field::output_path, "  " + (scratch().path() / "." / "sub" / ".." / "file2.xlsx").string());
    std::filesystem::create_directory(scratch().path() / "sub");
    expect_run_fails(output_is_source_message(2), "ValidationError",
                     "lettura delle scelte");
    EXPECT_TRUE(read_bytes(source1) == bytes1) << "changed: " << source1;
    EXPECT_TRUE(read_bytes(source2) == bytes2) << "changed: " << source2;
    // The listing shows the sub folder and no output file.
    EXPECT_EQ(scratch().listing(), "file1.xlsx;file2.xlsx;sub;");
}

// "x" and "X " meet after trimming and case folding, so an inner join pairs every row: 1025 × 1024
// = 1,049,600 rows. That is more than a worksheet can hold.
TEST_F(RunTest, AJoinTooBigForAWorksheetIsRefusedAndAnExistingOutputKept) {
    // 1025 x 1024 rows with the same key pair into more rows than a worksheet holds.
    load(1, write_workbook("big1.xlsx", testing::column_table(std::vector<CellValue>(1025, text("x")))));
    load(2, write_workbook("big2.xlsx", testing::column_table(std::vector<CellValue>(1024, text("X ")))));
    const std::string previous = "risultato precedente, da non toccare";
    // The existing output must keep its bytes: the size is refused while the result is being
    // built, before any writing.
    write_bytes(output_path(), previous);
    app().set_text(field::output_mode, "joined");
    app().set_text(field::join_mode, "inner");

    const std::string before = log_contents();
    app().run_comparison();
    const std::string logged = log_since(before);
    EXPECT_NE(logged.find("Errore durante l'elaborazione: Il risultato avrebbe 1049600 righe"), std::string::npos)
        << logged;
    // The diagnostic report names the phase that builds the result, not the file write.
    EXPECT_NE(logged.find("Fase: run_comparison / costruzione del risultato"), std::string::npos) << logged;
    ASSERT_EQ(dialogs().boxes().size(), 1u);
    EXPECT_EQ(dialogs().boxes()[0].text.rfind("Errore durante l'elaborazione:\nIl risultato avrebbe 1049600 righe", 0),
              0u);
    EXPECT_TRUE(read_bytes(output_path()) == previous) << "changed: " << output_path();
}

// The same check as for a rule failure: an existing output and the folder listing must be
// unchanged after a failed run.
TEST_F(RunTest, AFailedRunLeavesAnExistingOutputByteForByte) {
    const std::string previous = "PK\x03\x04 un file che l'utente vuole tenere";
    write_bytes(output_path(), previous);
    const std::string listing = scratch().listing();

    app().set_bool(field::regex_enabled_2, true);
    // "[" opens a character class that never closes, so compiling the pattern fails.
    app().set_text(field::regex_pattern_2, "[");
    expect_run_fails("Regex File 2 non valida: missing terminating ] for character class at offset 1", "RuleError",
                     "chiavi del File 2");
    EXPECT_TRUE(read_bytes(output_path()) == previous) << "changed: " << output_path();
    EXPECT_EQ(scratch().listing(), listing);

    // A write that cannot be done (the folder is missing) fails through the same path.
    app().set_bool(field::regex_enabled_2, false);
    const std::string nowhere = scratch() / "manca/output.xlsx";
    app().set_text(field::output_path, nowhere);
    const std::string before = log_contents();
    app().run_comparison();
    const std::string logged = log_since(before);
    // A write failure still logs the start first. The report then names WorkbookError and the
    // write phase.
    EXPECT_EQ(logged.rfind("Avvio elaborazione...\nErrore durante l'elaborazione: ", 0), 0u) << logged;
    EXPECT_NE(logged.find("\nRapporto diagnostico\nTipo: WorkbookError\n"), std::string::npos) << logged;
    EXPECT_NE(logged.find("\nFase: run_comparison / scrittura del file"), std::string::npos) << logged;
    EXPECT_EQ(dialogs().boxes().back().box_kind, BoxKind::Error);
    // A failed write to another folder leaves the existing output as it was.
    EXPECT_TRUE(read_bytes(output_path()) == previous) << "changed: " << output_path();
    EXPECT_EQ(scratch().listing(), listing);
}

TEST_F(RunTest, KeysWithTclCharactersAreWrittenAsThemselvesAndRunNothing) {
    const std::vector<std::string> odd{"[exit 3]", "${x}", "{", "a\\b", "\xF0\x9F\x98\x80 fuori BMP"};
    std::vector<CellValue> cells(odd.begin(), odd.end());
    load_pair(testing::column_table(cells), testing::column_table(cells));
    // Case folding is turned off, so each written key must equal its cell byte for byte.
    app().set_bool(field::case_insensitive, false);
    app().run_comparison();
    const SheetTable out = read_output();
    ASSERT_EQ(out.row_count(), odd.size()) << status();
    // Column 1 is brelvo_processed_key, after the single data column.
    for (std::size_t r = 0; r < odd.size(); ++r) EXPECT_EQ(out.value(r, 1), CellValue{odd[r]});
    // No global x exists, so neither "${x}" nor "[exit 3]" was evaluated on the way through.
    EXPECT_EQ(tk({"info", "exists", "::x"}), "0");
}

/// Records the main window's cursor each time the toolkit is asked to redraw
/// and when a dialog opens.
class BusyCursorRunTest : public RunTest {
protected:
    // Renames Tcl's update and installs a wrapper under the old name. The wrapper calls the real
    // update with the same arguments, then records the main window's cursor while recording_ is
    // set.
    void prepare(Tcl_Interp* interp) override {
        tcl::call(interp, {"rename", "update", "::brelvo_test_real_update"});
        commands_ = std::make_unique<tcl::CommandRegistry>(interp);
        commands_->add("::update", [this, interp](std::span<Tcl_Obj* const> args) {
            std::vector<tcl::Obj> command{tcl::to_obj(std::string_view("::brelvo_test_real_update"))};
            for (Tcl_Obj* a : args) command.emplace_back(a);
            tcl::call(interp, command);
            if (recording_) cursors_.push_back(tcl::call_text(interp, {".", "cget", "-cursor"}));
        });
    }
    // The base teardown runs first, so the wrapper command is still registered while the base
    // fixture tears down. It is released only after that.
    void TearDown() override {
        RunTest::TearDown();
        commands_.reset();
    }
    void SetUp() override {
        RunTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Called when a dialog opens. It records the cursor at that moment and still returns the
        // log contents, so the log_at_call checks keep working.
        dialogs().log_snapshot = [this] {
            box_cursors_.push_back(tk({".", "cget", "-cursor"}));
            return log_contents();
        };
    }
    // Limits cursor recording to the call under test, so redraws during setup are not counted.
    bool recording_ = false;
    std::vector<std::string> cursors_;
    std::vector<std::string> box_cursors_;
    std::unique_ptr<tcl::CommandRegistry> commands_;
};

// Runs the run and the preview, each succeeding and then failing. The failure comes from turning
// on file 1's regex with an empty pattern.
TEST_F(BusyCursorRunTest, TheWatchShowsWhileTheRunOrPreviewWorksAndIsGoneOnEveryPathOut) {
    for (const bool preview : {false, true})
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(std::string(preview ? "preview" : "run") + (fail ? " failing" : " succeeding"));
        app().set_bool(field::regex_enabled_1, fail);
        cursors_.clear();
        box_cursors_.clear();
        recording_ = true;
        if (preview)
            app().preview_transformed_values();
        else
            app().run_comparison();
        recording_ = false;
        ASSERT_FALSE(cursors_.empty());
        // The first redraw already shows the watch, so the busy cursor is set before any work.
        EXPECT_EQ(cursors_.front(), "watch");  // shown at once, before any work
        // Exactly one box opens, and the cursor is already back to normal when it does.
        EXPECT_EQ(box_cursors_, std::vector<std::string>{""});  // not under the box
        // Once the call returns, the window's cursor is reset on the success path and the failure
        // path alike.
        EXPECT_EQ(tk({".", "cget", "-cursor"}), "");
    }
}

}  // namespace
}  // namespace brelvo::test
