// The file section through the real window: browsing, picking sheets, the
// failure paths and the order of boxes and log entries.

#include <gtest/gtest.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "compare/compare_messages.hpp"
#include "support/crafted_ods.hpp"
#include "support/crafted_xlsx.hpp"
#include "support/ui_fixture.hpp"
#include "workbook/failure.hpp"
#include "workbook/platform/native_path.hpp"
#include "workbook/workbook_reader.hpp"

namespace brelvo::test {
namespace {

namespace fs = std::filesystem;
using App = ExcelComparatorApp;

/// One sheet of a fixture workbook: its name and its rows of texts (the
/// first row is the header).
struct Sheet {
    std::string name;
    std::vector<std::vector<std::string>> rows;
};

// Writes each sheet in vector order and every cell as a string cell, so a reader sees the text
// "10", not a number. A null workbook, a null worksheet or a failed close ends the helper through
// ASSERT and fails the current test; the caller itself keeps running.
void write_workbook(const fs::path& path, const std::vector<Sheet>& sheets) {
    lxw_workbook* book = workbook_new(utf8_name(path).c_str());
    ASSERT_NE(book, nullptr);
    for (const Sheet& s : sheets) {
        // Workbook sheet order follows the vector, so a browse of {kPrices, kOther} reads "Prezzi"
        // first and lists "Prezzi", "Altro".
        lxw_worksheet* sheet = workbook_add_worksheet(book, s.name.c_str());
        ASSERT_NE(sheet, nullptr) << s.name;
        for (std::size_t r = 0; r < s.rows.size(); ++r)
            for (std::size_t c = 0; c < s.rows[r].size(); ++c)
                worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                       s.rows[r][c].c_str(), nullptr);
    }
    // workbook_close is what writes the file, so the test that rewrites a workbook in place sees
    // its new rows only after this returns.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

// A header row and three data rows: a read reports "3 righe e 2 colonne", with the header left out
// of the row count.
const Sheet kPrices{"Prezzi", {{"Codice", "Prezzo"}, {"A1", "10"}, {"B2", "20"}, {"C3", "30"}}};
// One column and one data row: after a pick, the further-key drop-downs offer "(nessuna)" then
// "Nome".
const Sheet kOther{"Altro", {{"Nome"}, {"x"}}};
// No cells at all: a read gives 0 rows and 0 columns, and the column lists are left empty.
const Sheet kEmpty{"Vuoto", {}};

// Adds a scratch directory per test on top of AppTest, which supplies the window, the queued
// dialog answers, the log and the tk helpers.
class FileSectionTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // A skipped test never creates the directory, so dir_ stays empty and TearDown removes
        // nothing.
        if (IsSkipped()) return;
        // The process id plus the test name keeps each test's files apart from other tests and
        // other runs.
        dir_ = fs::temp_directory_path() /
               ("brelvo_ui_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        AppTest::TearDown();
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Joins the native_path form of file_name to dir_, and returns utf8_name of the full path,
    // which is the text the tests then expect in the path field and in source_path.
    std::string make_workbook(const std::string& file_name, const std::vector<Sheet>& sheets) {
        const fs::path path = dir_ / native_path(file_name);
        write_workbook(path, sheets);
        return utf8_name(path);
    }
    /// Browses file `n` to `path` through the "Sfoglia..." button.
    void browse(int n, const std::optional<std::string>& path) {
        // The open dialog raised by the button takes the queued answer; std::nullopt plays a
        // cancelled dialog.
        dialogs().answers.push_back(path);
        // Tk's invoke runs the button command before returning, so the read, the log lines and any
        // box are in place when browse returns.
        tk({".main.files.browse" + std::to_string(n), "invoke"});
    }
    /// Picks `sheet` in the sheet drop-down of file `n` as the user would.
    void pick_sheet(int n, const std::string& sheet) {
        // Any n other than 1 selects file 2's drop-down.
        const char* combo = n == 1 ? App::sheet1_combo : App::sheet2_combo;
        // Setting the variable alone reads nothing; the virtual event on the next line triggers
        // the pick handler, as a user's choice would.
        app().set_text(field::sheet_name(n), sheet);
        tk({"event", "generate", combo, "<<ComboboxSelected>>"});
    }
    std::vector<std::string> values(const char* combo) { return tk_list({combo, "cget", "-values"}); }
    // Returns the Failure text, or "(no failure)" when read returns normally; other exception
    // types are not caught.
    std::string read_failure(const std::function<void()>& read) {
        try {
            read();
        } catch (const Failure& e) {
            return e.what();
        }
        return "(no failure)";
    }

    // Stays empty until SetUp runs for a test that is not skipped.
    fs::path dir_;
};

TEST_F(FileSectionTest, GridHoldsTheWidgetsAsLaidOut) {
    // "3 8" means three columns (label, field, button) and eight rows, four for each file.
    EXPECT_EQ(tk({"grid", "size", App::file_section}), "3 8");
    // Only column 1 is checked to stretch, so the path entries and drop-downs take the extra
    // width.
    EXPECT_EQ(tk({"grid", "columnconfigure", App::file_section, 1, "-weight"}), "1");
    struct Cell {
        std::string widget;
        int row, column;
        std::string sticky;
        std::string text;  // label or button text
    };
    std::vector<Cell> cells;
    for (int n : {1, 2}) {
        // File 1 fills rows 0 to 3 and file 2 rows 4 to 7.
        const int r = (n - 1) * 4;
        const std::string s = std::to_string(n);
        cells.push_back({".main.files.file_label" + s, r, 0, "w", "File Excel " + s});
        cells.push_back({".main.files.path" + s, r, 1, "ew", ""});
        cells.push_back({".main.files.browse" + s, r, 2, "", "Sfoglia..."});
        cells.push_back({".main.files.sheet_label" + s, r + 1, 0, "w", "Foglio " + s});
        cells.push_back({".main.files.sheet" + s, r + 1, 1, "w", ""});
        cells.push_back({".main.files.column_label" + s, r + 2, 0, "w", "Colonna di confronto " + s});
        cells.push_back({".main.files.column" + s, r + 2, 1, "w", ""});
        cells.push_back({".main.files.more_keys_label" + s, r + 3, 0, "w", "Altre colonne chiave " + s});
        cells.push_back({".main.files.more_keys" + s, r + 3, 1, "w", ""});
    }
    for (const Cell& c : cells) {
        const std::string info = tk({"grid", "info", c.widget});
        EXPECT_EQ(tk({"dict", "get", info, "-row"}), std::to_string(c.row)) << c.widget;
        EXPECT_EQ(tk({"dict", "get", info, "-column"}), std::to_string(c.column)) << c.widget;
        EXPECT_EQ(tk({"dict", "get", info, "-sticky"}), c.sticky) << c.widget;
        EXPECT_EQ(tk({"dict", "get", info, "-padx"}), "8") << c.widget;
        EXPECT_EQ(tk({"dict", "get", info, "-pady"}), "8") << c.widget;
        // The path entries and drop-downs carry no -text, so cells with an empty expected text
        // skip this check.
        if (!c.text.empty()) {
            EXPECT_EQ(tk({c.widget, "cget", "-text"}), c.text);
        }
    }
    for (int n : {1, 2}) {
        const std::string s = std::to_string(n);
        // The textvariable names tie each widget to a variable in the ::brelvo namespace.
        EXPECT_EQ(tk({".main.files.path" + s, "cget", "-textvariable"}), "::brelvo::file" + s + "_path");
        EXPECT_EQ(tk({".main.files.path" + s, "cget", "-width"}), "75");
        EXPECT_EQ(tk({".main.files.sheet" + s, "cget", "-textvariable"}), "::brelvo::sheet" + s + "_name");
        EXPECT_EQ(tk({".main.files.sheet" + s, "cget", "-width"}), "30");
        EXPECT_EQ(tk({".main.files.sheet" + s, "cget", "-state"}), "readonly");
        EXPECT_EQ(tk({".main.files.column" + s, "cget", "-textvariable"}), "::brelvo::column" + s + "_name");
        EXPECT_EQ(tk({".main.files.column" + s, "cget", "-width"}), "50");
        EXPECT_EQ(tk({".main.files.column" + s, "cget", "-state"}), "readonly");
        // Only the sheet drop-downs react to a pick.
        EXPECT_EQ(tk({"bind", ".main.files.column" + s}), "");
        // The further key columns: two drop-downs side by side, 8 pixels apart.
        const std::string second = ".main.files.more_keys" + s + ".second";
        const std::string third = ".main.files.more_keys" + s + ".third";
        EXPECT_EQ(second, n == 1 ? App::column1_2_combo : App::column2_2_combo);
        EXPECT_EQ(third, n == 1 ? App::column1_3_combo : App::column2_3_combo);
        // pack slaves lists widgets in packing order, so "second" must be packed before "third".
        EXPECT_EQ(tk_list({"pack", "slaves", ".main.files.more_keys" + s}), (std::vector<std::string>{second, third}));
        EXPECT_EQ(tk({"dict", "get", tk({"pack", "info", second}), "-side"}), "left");
        // "0 8" leaves an 8-pixel gap only on the right of "second", and that gap separates the
        // two drop-downs.
        EXPECT_EQ(tk({"dict", "get", tk({"pack", "info", second}), "-padx"}), "0 8");
        EXPECT_EQ(tk({"dict", "get", tk({"pack", "info", third}), "-padx"}), "0");
        for (const auto& [combo, variable] : {std::pair{second, "::brelvo::column" + s + "_name_2"},
                                              std::pair{third, "::brelvo::column" + s + "_name_3"}}) {
            EXPECT_EQ(tk({combo, "cget", "-textvariable"}), variable);
            EXPECT_EQ(tk({combo, "cget", "-width"}), "24");
            EXPECT_EQ(tk({combo, "cget", "-state"}), "readonly");
            EXPECT_EQ(tk({"bind", combo}), "");
            // With no file read, each list holds only "(nessuna)" while the variable stays empty
            // instead of holding that entry.
            EXPECT_EQ(values(combo.c_str()), (std::vector<std::string>{"(nessuna)"}));
            EXPECT_EQ(tk({"set", variable}), "");
        }
    }
    // winfo coordinates are valid only after pending layout runs; update forces that layout.
    tk({"update"});
    // One row lower than the comparison column, the two drop-downs in a row.
    EXPECT_GT(std::stoi(tk({"winfo", "y", ".main.files.more_keys1"})), std::stoi(tk({"winfo", "y", App::column1_combo})));
    EXPECT_LT(std::stoi(tk({"winfo", "y", ".main.files.more_keys1"})), std::stoi(tk({"winfo", "y", ".main.files.path2"})));
    EXPECT_EQ(tk({"winfo", "y", App::column1_2_combo}), tk({"winfo", "y", App::column1_3_combo}));
}

// Checks that the further-key lists follow the sheet that was read, that any read on file 1 clears
// their choice, and that file 2 is left alone.
TEST_F(FileSectionTest, FurtherKeyColumnsOfferTheSheetsColumnsAndAReadChoosesNone) {
    const std::string path = make_workbook("listino.xlsx", {kPrices, kOther, kEmpty});
    browse(1, path);
    // "(nessuna)" always comes first, followed by the header labels in column order.
    const std::vector<std::string> offered{"(nessuna)", "Codice", "Prezzo"};
    EXPECT_EQ(values(App::column1_2_combo), offered);
    EXPECT_EQ(values(App::column1_3_combo), offered);
    EXPECT_EQ(values(App::column2_2_combo), (std::vector<std::string>{"(nessuna)"}));  // file 2 is untouched
    app().set_text(field::column1_name_2, "Prezzo");
    app().set_text(field::column1_name_3, "Codice");
    // This value sits on file 2, so a pick on file 1 must leave it unchanged.
    app().set_text(field::column2_name_2, "Altro");

    // Picking a sheet (the same one too) reads new columns: none is chosen.
    pick_sheet(1, "Prezzi");
    EXPECT_EQ(app().get_text(field::column1_name_2), "");
    EXPECT_EQ(app().get_text(field::column1_name_3), "");
    EXPECT_EQ(app().get_text(field::column2_name_2), "Altro");
    app().set_text(field::column1_name_2, "Prezzo");
    pick_sheet(1, "Altro");
    EXPECT_EQ(values(App::column1_2_combo), (std::vector<std::string>{"(nessuna)", "Nome"}));
    EXPECT_EQ(app().get_text(field::column1_name_2), "");
    app().set_text(field::column1_name_3, "Nome");
    // An empty sheet leaves only "(nessuna)" in the list, and the earlier choice "Nome" is
    // cleared.
    pick_sheet(1, "Vuoto");
    EXPECT_EQ(values(App::column1_3_combo), (std::vector<std::string>{"(nessuna)"}));
    EXPECT_EQ(app().get_text(field::column1_name_3), "");

    app().set_text(field::column1_name_2, "Nome");
    // reset_form brings all four lists back to the single "(nessuna)" entry and empties all four
    // variables.
    app().reset_form();
    for (const char* combo : {App::column1_2_combo, App::column1_3_combo, App::column2_2_combo, App::column2_3_combo})
        EXPECT_EQ(values(combo), (std::vector<std::string>{"(nessuna)"})) << combo;
    for (TextField f : {field::column1_name_2, field::column1_name_3, field::column2_name_2, field::column2_name_3})
        EXPECT_EQ(app().get_text(f), "") << f.name;
}

TEST_F(FileSectionTest, BrowsingReadsTheFirstSheetAndLogsReadThenSheetList) {
    // The file name contains non-ASCII bytes, to check that the path field, source_path, the log
    // and the status carry the name byte for byte.
    const std::string path = make_workbook("listino città \xF0\x9F\x98\x80.xlsx", {kPrices, kOther});
    browse(1, path);

    // A successful browse raises exactly one dialog, the open dialog, and no message box.
    ASSERT_EQ(dialogs().calls.size(), 1u);
    const DialogCall& open = dialogs().calls[0];
    EXPECT_EQ(open.type, DialogCall::Type::Open);
    EXPECT_EQ(open.title, "Seleziona File Excel 1");
    ASSERT_EQ(open.filters.size(), 2u);
    EXPECT_EQ(open.filters[0].label, "Excel files");
    EXPECT_EQ(open.filters[0].patterns, (std::vector<std::string>{"*.xlsx", "*.xls", "*.xlsm", "*.xlsb", "*.ods",
                                                                  "*.csv", "*.txt", "*.tsv"}));
    EXPECT_EQ(open.filters[1].label, "Tutti i file");
    EXPECT_EQ(open.filters[1].patterns, (std::vector<std::string>{"*.*"}));

    // The path field holds exactly the UTF-8 text that make_workbook returned.
    EXPECT_EQ(app().get_text(field::file1_path), path);
    EXPECT_EQ(tk({".main.files.path1", "get"}), path);
    EXPECT_EQ(values(App::sheet1_combo), (std::vector<std::string>{"Prezzi", "Altro"}));
    EXPECT_EQ(app().get_text(field::sheet1_name), "Prezzi");
    EXPECT_EQ(values(App::column1_combo), (std::vector<std::string>{"Codice", "Prezzo"}));
    EXPECT_EQ(app().get_text(field::column1_name), "Codice");
    ASSERT_NE(app().table(1), nullptr);
    // Three data rows below the header; text(2, 0) is the first cell of the last data row, "C3".
    EXPECT_EQ(app().table(1)->row_count(), 3u);
    EXPECT_EQ(app().table(1)->text(2, 0), "C3");
    EXPECT_EQ(app().source_path(1), path);
    EXPECT_EQ(app().table(2), nullptr);
    EXPECT_EQ(app().get_text(field::file2_path), "");

    // The read of the first sheet is logged before the sheet-list line, and the status repeats the
    // last line.
    EXPECT_EQ(log_contents(), "Applicazione pronta.\n"
                              "Letto File 1 / foglio 'Prezzi' con 3 righe e 2 colonne.\n"
                              "Caricato elenco fogli del File 1: listino città \xF0\x9F\x98\x80.xlsx\n");
    EXPECT_EQ(status(), "Caricato elenco fogli del File 1: listino città \xF0\x9F\x98\x80.xlsx");
    EXPECT_TRUE(dialogs().boxes().empty());
    // An empty window cursor means the cursor was restored once the browse finished.
    EXPECT_EQ(tk({".", "cget", "-cursor"}), "");
}

TEST_F(FileSectionTest, CancelledBrowseChangesNothing) {
    const std::string path = make_workbook("a.xlsx", {kPrices});
    browse(2, path);
    // The snapshot is taken after the first browse, so any line logged by the cancel would show up
    // as a difference.
    const std::string log_before = log_contents();
    browse(2, std::nullopt);
    // The cancelled browse still raised file 2's open dialog; its empty answer changed nothing.
    EXPECT_EQ(dialogs().calls.back().title, "Seleziona File Excel 2");
    EXPECT_EQ(log_contents(), log_before);
    EXPECT_EQ(app().get_text(field::file2_path), path);
    EXPECT_EQ(app().get_text(field::column2_name), "Codice");
    ASSERT_NE(app().table(2), nullptr);
    EXPECT_TRUE(dialogs().boxes().empty());
}

TEST_F(FileSectionTest, NonWorkbookIsReportedInABoxThenInTheLog) {
    const std::string good = make_workbook("buono.xlsx", {kPrices});
    browse(1, good);
    const fs::path bad = dir_ / "note.xlsx";
    // Binary data: a text would be read as delimited text.
    std::ofstream(bad) << std::string("\x01\x00\x02\x03 non una cartella di lavoro", 31);
    // The expected text comes from list_sheets itself, so the test does not fix the reader's
    // wording.
    const std::string message = read_failure([&] { list_sheets(bad.string()); });
    ASSERT_FALSE(message.empty());
    const std::string log_before = log_contents();

    browse(1, bad.string());

    // boxes() holds only message boxes, never the open dialog, which is why it stays empty after a
    // good browse.
    const auto boxes = dialogs().boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].box_kind, BoxKind::Error);
    EXPECT_EQ(boxes[0].title, "Brelvo Excel Comparator");
    EXPECT_EQ(boxes[0].text, "Errore durante l'apertura del file 1:\n" + message);
    // log_at_call is the log as it stood when the box opened, so the error line was written only
    // after the box.
    EXPECT_EQ(boxes[0].log_at_call, log_before);  // the box comes first
    EXPECT_EQ(log_contents(), log_before + "Errore apertura File 1: " + message + "\n");
    // Nothing of file 1 changed.
    EXPECT_EQ(app().get_text(field::file1_path), good);
    EXPECT_EQ(values(App::sheet1_combo), (std::vector<std::string>{"Prezzi"}));
    EXPECT_EQ(app().source_path(1), good);
    EXPECT_EQ(tk({".", "cget", "-cursor"}), "");
}

TEST_F(FileSectionTest, SheetWithoutColumnsEmptiesTheListButKeepsTheChosenColumn) {
    const std::string path = make_workbook("due.xlsx", {kPrices, kEmpty});
    browse(1, path);
    pick_sheet(1, "Vuoto");
    // The column list is emptied, but the chosen comparison column keeps "Codice"; the further-key
    // choices, by contrast, are cleared on a pick.
    EXPECT_TRUE(values(App::column1_combo).empty());
    EXPECT_EQ(app().get_text(field::column1_name), "Codice");
    ASSERT_NE(app().table(1), nullptr);
    EXPECT_EQ(app().table(1)->column_count(), 0u);
    // The leading and trailing newlines make the match cover a whole log line.
    EXPECT_NE(log_contents().find("\nLetto File 1 / foglio 'Vuoto' con 0 righe e 0 colonne.\n"), std::string::npos);
    EXPECT_TRUE(dialogs().boxes().empty());
}

// A LibreOffice spreadsheet is browsed like any workbook: its sheets
// listed, the first read, its first column chosen.
TEST_F(FileSectionTest, AnOdsFileIsBrowsedLikeAnyWorkbook) {
    using namespace brelvo::testing;
    const fs::path path = dir_ / "listino.ods";
    // Binary mode stops newline translation from altering the crafted archive bytes.
    std::ofstream(path, std::ios::binary)
        << crafted_ods(ods_table("Listino", ods_row(ods_text_cell("Codice") + ods_text_cell("Prezzo")) +
                                                ods_row(ods_text_cell("A-1") + ods_float_cell("12.5"))) +
                       ods_table("Altro", ""));
    browse(1, path.string());
    // One data row lies below the header; the float cell still counts as one of the 2 columns.
    EXPECT_EQ(app().table(1)->row_count(), 1u);
    EXPECT_EQ(app().get_text(field::column1_name), "Codice");
    EXPECT_NE(log_contents().find("Letto File 1 / foglio 'Listino' con 1 righe e 2 colonne.\nCaricato elenco fogli del File 1: listino.ods"),
              std::string::npos)
        << log_contents();
}

TEST_F(FileSectionTest, PickingTheShownSheetReadsItAgainFromDisk) {
    const std::string path = make_workbook("listino.xlsx", {kPrices});
    browse(1, path);
    Sheet longer = kPrices;
    longer.rows.push_back({"D4", "40"});
    // Rewrites the same file with a fourth data row while the window still holds the 3-row table.
    write_workbook(path, {longer});

    // Picking the sheet already shown reads the file again, so the new row count is 4.
    pick_sheet(1, "Prezzi");

    EXPECT_EQ(app().table(1)->row_count(), 4u);
    EXPECT_EQ(status(), "Letto File 1 / foglio 'Prezzi' con 4 righe e 2 colonne.");
}

TEST_F(FileSectionTest, FailedReadDropsTheEarlierTableAndReportsBoxFirst) {
    const std::string path = make_workbook("listino.xlsx", {kPrices, kOther});
    browse(1, path);
    browse(2, make_workbook("altro.xlsx", {kOther}));
    app().set_text(field::column1_name, "Prezzo");
    app().set_text(field::column1_name_2, "Codice");
    app().set_text(field::column2_name_2, "Nome");
    // Deleting the file makes the next sheet read fail, and the expected message comes from that
    // same read_sheet call.
    fs::remove(path);
    const std::string message = read_failure([&] { read_sheet(path, "Altro"); });
    const std::string log_before = log_contents();

    pick_sheet(1, "Altro");

    const auto boxes = dialogs().boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Errore durante la lettura del foglio del file 1:\n" + message);
    EXPECT_EQ(boxes[0].title, "Brelvo Excel Comparator");
    EXPECT_EQ(boxes[0].log_at_call, log_before);
    EXPECT_EQ(log_contents(), log_before + "Errore lettura foglio File 1: " + message + "\n");
    // The form names a sheet that could not be read: nothing of the earlier
    // one is left to be compared in its place.
    EXPECT_EQ(app().table(1), nullptr);
    EXPECT_EQ(app().source_path(1), "");
    EXPECT_TRUE(values(App::column1_combo).empty());
    EXPECT_EQ(app().get_text(field::column1_name), "");
    // File 1's further-key list goes back to "(nessuna)" alone, while file 2's choice "Nome"
    // stays.
    EXPECT_EQ(values(App::column1_2_combo), (std::vector<std::string>{"(nessuna)"}));
    EXPECT_EQ(app().get_text(field::column1_name_2), "");
    EXPECT_EQ(app().get_text(field::column2_name_2), "Nome");
    EXPECT_EQ(app().get_text(field::file1_path), path);
    // The sheet field keeps the sheet whose read failed, and the list still shows the workbook's
    // sheets.
    EXPECT_EQ(app().get_text(field::sheet1_name), "Altro");
    EXPECT_EQ(values(App::sheet1_combo), (std::vector<std::string>{"Prezzi", "Altro"}));
    // File 2 is left alone.
    ASSERT_NE(app().table(2), nullptr);
    EXPECT_EQ(app().get_text(field::column2_name), "Nome");
    EXPECT_EQ(values(App::column2_combo), (std::vector<std::string>{"Nome"}));
    EXPECT_EQ(tk({".", "cget", "-cursor"}), "");
}

TEST_F(FileSectionTest, BrowseWhoseFirstSheetFailsLogsTheReadFailureThenTheSheetList) {
    const std::string first = make_workbook("primo.xlsx", {kPrices});
    browse(1, first);
    // A name with surrounding spaces is looked up trimmed, and is not found.
    const std::string second = make_workbook("secondo.xlsx", {{" Dati ", {{"Nome"}, {"x"}}}});
    // The lookup the browse makes for the first sheet fails the same way as this direct read of
    // the trimmed name.
    const std::string message = read_failure([&] { read_sheet(second, "Dati"); });
    const std::string log_before = log_contents();

    browse(1, second);

    ASSERT_EQ(dialogs().boxes().size(), 1u);
    EXPECT_EQ(dialogs().boxes()[0].text, "Errore durante la lettura del foglio del file 1:\n" + message);
    // The read failure is logged first and the sheet list after it, so the sheet list is shown
    // even though the first sheet could not be read.
    EXPECT_EQ(log_contents(), log_before + "Errore lettura foglio File 1: " + message +
                                  "\nCaricato elenco fogli del File 1: secondo.xlsx\n");
    // The path and sheet list show the new workbook; the earlier table went
    // with the failed read.
    EXPECT_EQ(app().get_text(field::file1_path), second);
    // The list shows the sheet name untrimmed, surrounding spaces included.
    EXPECT_EQ(values(App::sheet1_combo), (std::vector<std::string>{" Dati "}));
    EXPECT_EQ(app().table(1), nullptr);
    EXPECT_TRUE(values(App::column1_combo).empty());
    EXPECT_EQ(app().get_text(field::column1_name), "");
}

// A workbook whose sheets can be listed but whose worksheet is damaged, read
// after a good one, by a browse or by a sheet pick: the run and the preview
// then ask for the file again instead of comparing the table it replaced.
TEST_F(FileSectionTest, AfterAFailedReadRunAndPreviewAskForTheFile) {
    // Changing stored bytes of a worksheet leaves its checksum wrong; the
    // workbook part, and so the sheet list, is intact.
    auto damaged = [this](const std::string& name, const std::vector<brelvo::testing::CraftedSheet>& sheets,
                          std::size_t damaged_sheet) {
        // Builds a valid workbook from the sheets, then damages one worksheet in place.
        std::string bytes = brelvo::testing::crafted_xlsx(sheets);
        std::size_t at = std::string::npos;
        // Finds occurrence number damaged_sheet + 1 of "<sheetData>". at starts as npos, and npos
        // + 1 wraps to 0, so the first search starts at the beginning; each later search starts
        // one byte past the previous match. With damaged_sheet = 1 this lands on the second
        // sheet's tag.
        for (std::size_t i = 0; i <= damaged_sheet; ++i) at = bytes.find("<sheetData>", at + 1);
        EXPECT_NE(at, std::string::npos);
        // 11 is the length of "<sheetData>", so the replacement is the same length and no other
        // offset in the bytes moves.
        bytes.replace(at, 11, "<sheetDat!>");
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    };
    // Only one sheet, so the browse's own read of the first sheet fails.
    const std::string first_damaged = damaged("primo_rotto.xlsx", {{"Rotto", {{"Codice"}, {"Z9"}}}}, 0);
    // The first sheet is sound, so the browse succeeds and only a pick of "Rotto" fails.
    const std::string second_damaged = damaged(
        "secondo_rotto.xlsx", {{"Prezzi", {{"Codice", "Prezzo"}, {"A1", "10"}}}, {"Rotto", {{"Codice"}, {"Z9"}}}}, 1);

    struct Case {
        std::string what;
        int file_num;
        std::function<void()> fail;
    };
    const std::vector<Case> cases{
        {"browse of file 1", 1, [&] { browse(1, first_damaged); }},
        {"browse of file 2", 2, [&] { browse(2, first_damaged); }},
        {"sheet pick of file 1", 1, [&] { browse(1, second_damaged), pick_sheet(1, "Rotto"); }},
        {"sheet pick of file 2", 2, [&] { browse(2, second_damaged), pick_sheet(2, "Rotto"); }},
    };
    const std::string good = make_workbook("buono.xlsx", {kPrices});
    // The output path is set once, so validation can pass before each case's failure.
    app().set_text(field::output_path, (dir_ / "uscita.xlsx").string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with both files holding a good table, so the failed read replaces a
        // table that had passed validation.
        browse(1, good);
        browse(2, good);
        const std::size_t boxes_before = dialogs().boxes().size();
        // Confirms that the form validated before the failure, so the later errors come from the
        // failed read alone.
        ASSERT_EQ(read_failure([&] { app()._validate(); }), "(no failure)");

        c.fail();
        ASSERT_EQ(dialogs().boxes().size(), boxes_before + 1);
        // rfind with position 0 returns 0 only when the text begins with the prefix.
        EXPECT_EQ(dialogs().boxes().back().text.rfind("Errore durante la lettura del foglio del file " +
                                                          std::to_string(c.file_num) + ":\n",
                                                      0),
                  0u)
            << dialogs().boxes().back().text;

        // load_file_message(n) is the message that both the run and the preview must show for file
        // n.
        const std::string wanted = load_file_message(c.file_num);
        // The run wraps the message in the processing-error prefix; the preview shows it bare in a
        // box and with its own prefix in the status.
        tk({".main.actions.run", "invoke"});
        ASSERT_EQ(dialogs().boxes().size(), boxes_before + 2);
        EXPECT_EQ(dialogs().boxes().back().text, "Errore durante l'elaborazione:\n" + wanted);
        tk({".main.actions.preview", "invoke"});
        ASSERT_EQ(dialogs().boxes().size(), boxes_before + 3);
        EXPECT_EQ(dialogs().boxes().back().text, wanted);
        EXPECT_EQ(status(), "Errore anteprima: " + wanted);
        // Neither the run nor the preview wrote the output workbook.
        EXPECT_FALSE(fs::exists(dir_ / "uscita.xlsx"));
    }
}

TEST_F(FileSectionTest, TypedPathIsReadTrimmedAtTheNextSheetPick) {
    const std::string first = make_workbook("primo.xlsx", {kPrices});
    const std::string second = make_workbook("secondo.xlsx", {{"Prezzi", {{"Articolo"}, {"z"}}}});
    browse(2, first);
    const std::string log_before = log_contents();
    // Spaces and a tab around the path must be trimmed before the next read.
    app().set_text(field::file2_path, "  " + second + " \t");
    // update runs pending events, showing that a variable change alone triggers no read.
    tk({"update"});
    EXPECT_EQ(log_contents(), log_before);  // typing alone does nothing

    pick_sheet(2, "Prezzi");

    // The table and the column now come from the second workbook: header "Articolo".
    EXPECT_EQ(app().table(2)->label(0), "Articolo");
    EXPECT_EQ(app().source_path(2), second);
    EXPECT_EQ(app().get_text(field::column2_name), "Articolo");
    EXPECT_EQ(status(), "Letto File 2 / foglio 'Prezzi' con 1 righe e 1 colonne.");
}

TEST_F(FileSectionTest, EmptyPathOrSheetMakesAPickDoNothing) {
    // With no path, a pick logs nothing.
    pick_sheet(1, "Prezzi");
    EXPECT_EQ(log_contents(), "Applicazione pronta.\n");
    app().set_text(field::file1_path, "/non/esiste.xlsx");
    // A sheet name made only of spaces counts as empty, so even the missing file is never opened
    // and no box appears.
    pick_sheet(1, "   ");
    EXPECT_EQ(log_contents(), "Applicazione pronta.\n");
    EXPECT_TRUE(dialogs().boxes().empty());
}

TEST_F(FileSectionTest, SameWorkbookForBothFilesAndResetDropsBoth) {
    const std::string path = make_workbook("listino.xlsx", {kPrices});
    browse(1, path);
    browse(2, path);
    ASSERT_NE(app().table(1), nullptr);
    ASSERT_NE(app().table(2), nullptr);
    // Two separate table objects with equal contents.
    EXPECT_NE(app().table(1), app().table(2));
    EXPECT_EQ(*app().table(1), *app().table(2));
    // The same sheet for both files passes validation once there is an output path.
    EXPECT_EQ(read_failure([&] { app()._validate(); }), kChooseOutputPathMessage);
    app().set_text(field::output_path, (dir_ / "uscita.xlsx").string());
    EXPECT_EQ(read_failure([&] { app()._validate(); }), "(no failure)");

    app().reset_form();
    EXPECT_EQ(app().table(1), nullptr);
    EXPECT_EQ(app().table(2), nullptr);
    EXPECT_EQ(app().source_path(1), "");
    EXPECT_EQ(app().source_path(2), "");
    // reset_form also empties the sheet and comparison-column lists.
    EXPECT_TRUE(values(App::sheet1_combo).empty());
    EXPECT_TRUE(values(App::column2_combo).empty());
}

}  // namespace
}  // namespace brelvo::test
