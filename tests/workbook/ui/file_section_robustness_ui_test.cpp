// The file section under hostile names and texts and under files that change
// behind the program's back, through the real window: every text shows as
// itself and runs nothing, every failure ends in its box and log entry with
// the window still usable, and no input file is ever touched.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/crafted_xlsx.hpp"
#include "support/scratch_dir.hpp"
#include "support/ui_fixture.hpp"

namespace brelvo::test {
namespace {

namespace fs = std::filesystem;
using App = ExcelComparatorApp;
using brelvo::testing::CraftedSheet;
using brelvo::testing::crafted_xlsx;
using brelvo::testing::read_bytes;
using brelvo::testing::ScratchDir;
using brelvo::testing::write_bytes;

/// Texts that would run, substitute, unbalance or truncate something if any
/// of them ever reached a Tcl script or a C string.
const std::vector<std::string>& hostile_texts() {
    static const std::vector<std::string> texts{
        "[exit 3]",
        "$x ${x} $::x",
        "{",
        "} unbalanced {{",
        "a\\b\\",
        "\"q\" 'r' `s`",
        "tab\there\nline\r\nend\x01\x1f\x7f",
        std::string("nul\0inside", 10),
        "שלום עולם مرحبا",
        "😀 𝄞 𠀀",
        ";list; #comment",
        std::string(32767, 'x'),
    };
    return texts;
}

class FileSectionRobustnessTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        if (IsSkipped()) return;
        // Traps: running "exit", calling "x" or touching the variable x
        // leaves a mark instead of doing anything.
        tk({"proc", "::exit", "args", "lappend ::brelvo_trap exit"});
        tk({"proc", "::x", "args", "lappend ::brelvo_trap x"});
        tk({"proc", "::brelvo_var_trap", "args", "lappend ::brelvo_trap var"});
        tk({"set", "::x", "untouched"});
        tk({"trace", "add", "variable", "::x", tcl::list({"read", "write", "unset"}), "::brelvo_var_trap"});
        tk({"set", "::brelvo_trap", ""});
        start_lines_ = log_lines().size();
    }
    void TearDown() override {
        if (!IsSkipped()) {
            EXPECT_EQ(tk({"set", "::brelvo_trap"}), "") << "a text was run as Tcl";
        }
        AppTest::TearDown();
    }

    void browse(int n, const std::optional<std::string>& path) {
        dialogs().answers.push_back(path);
        tk({".main.files.browse" + std::to_string(n), "invoke"});
    }
    void pick_sheet(int n, const std::string& sheet) {
        app().set_text(field::sheet_name(n), sheet);
        tk({"event", "generate", n == 1 ? App::sheet1_combo : App::sheet2_combo, "<<ComboboxSelected>>"});
    }
    std::vector<std::string> values(const char* combo) { return tk_list({combo, "cget", "-values"}); }
    std::vector<std::string> log_lines() {
        std::vector<std::string> lines;
        std::string all = log_contents(), line;
        for (char c : all) {
            if (c == '\n') lines.push_back(std::move(line)), line.clear();
            else line.push_back(c);
        }
        if (!line.empty()) lines.push_back(line);
        return lines;
    }
    /// The log entries added since the test began.
    std::vector<std::string> new_log_lines() {
        const auto lines = log_lines();
        return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(start_lines_, lines.size())), lines.end()};
    }
    /// The text of each cell of column `col` of the table of file `n`.
    std::vector<std::string> column_texts(int n, std::size_t col) {
        std::vector<std::string> out;
        const SheetTable* t = app().table(n);
        for (std::size_t r = 0; t && r < t->row_count(); ++r)
            out.emplace_back(t->kind(r, col) == CellKind::Text ? std::string(t->text(r, col)) : "(not text)");
        return out;
    }

    ScratchDir dir_;
    std::size_t start_lines_ = 0;
};

TEST_F(FileSectionRobustnessTest, HostileNamesAndTextsShowAsThemselvesAndRunNothing) {
#ifdef _WIN32
    GTEST_SKIP() << "the file name holds a quote, a tab and a backslash, which Windows forbids in names";
#endif
    const auto& texts = hostile_texts();
    // Sheet names may hold anything but the few characters Excel forbids in them.
    const std::vector<std::string> sheet_names{"[exit 3]", "$x {", "a\\b \"q\" 'r'", "שלום مرحبا", "😀 𝄞", "; #"};
    std::vector<CraftedSheet> sheets;
    for (const auto& name : sheet_names) {
        CraftedSheet s{name, {texts}};
        for (const auto& t : texts) s.rows.push_back({t, t + "!"});
        sheets.push_back(s);
    }
    const std::string file_name = "[exit 3] $x {a\\b} \"q\" 'r' \tשלום😀 ;#.xlsx";
    const std::string path = dir_ / file_name;
    const std::string bytes = crafted_xlsx(sheets);
    write_bytes(path, bytes);

    browse(1, path);
    EXPECT_TRUE(dialogs().boxes().empty()) << dialogs().boxes().front().text;
    EXPECT_EQ(app().get_text(field::file_path(1)), path);
    EXPECT_EQ(tk({".main.files.path1", "get"}), path);
    EXPECT_EQ(values(App::sheet1_combo), sheet_names);
    EXPECT_EQ(tk({App::sheet1_combo, "get"}), sheet_names[0]);
    EXPECT_EQ(values(App::column1_combo), texts);
    EXPECT_EQ(tk({App::column1_combo, "get"}), texts[0]);
    EXPECT_EQ(app().get_text(field::column_name(1)), texts[0]);
    const std::string read_entry = "Letto File 1 / foglio '[exit 3]' con " + std::to_string(texts.size()) +
                                   " righe e " + std::to_string(texts.size()) + " colonne.";
    EXPECT_EQ(new_log_lines(), (std::vector<std::string>{read_entry, "Caricato elenco fogli del File 1: " + file_name}));
    EXPECT_EQ(column_texts(1, 0), texts);

    // Every other sheet, picked in the drop-down, is read under its exact name.
    for (std::size_t i = 1; i < sheet_names.size(); ++i) {
        pick_sheet(1, sheet_names[i]);
        EXPECT_EQ(log_lines().back(), "Letto File 1 / foglio '" + sheet_names[i] + "' con " +
                                          std::to_string(texts.size()) + " righe e " + std::to_string(texts.size()) + " colonne.");
        std::vector<std::string> expected;
        for (const auto& t : texts) expected.push_back(t + "!");
        EXPECT_EQ(column_texts(1, 1), expected) << sheet_names[i];
    }
    EXPECT_TRUE(dialogs().boxes().empty());
    // A column label picked in the drop-down selects exactly that column.
    for (const auto& label : texts) {
        tk({App::column1_combo, "set", label});
        EXPECT_EQ(app().get_text(field::column_name(1)), label);
        EXPECT_EQ(app().table(1)->column_index(app().get_text(field::column_name(1))).value_or(99),
                  static_cast<std::size_t>(&label - texts.data()));
    }
    EXPECT_EQ(read_bytes(path), bytes);
}

TEST_F(FileSectionRobustnessTest, HostilePathInAFailureIsShownAsItselfInBoxAndLog) {
    const std::string path = dir_ / "[exit 3] ${x} {.xlsx";
    write_bytes(path, std::string("\x01\x00\x02 not a workbook [exit 3]", 27));  // binary: no text either
    browse(2, path);
    ASSERT_EQ(dialogs().boxes().size(), 1u);
    const std::string message = "Il file non è una cartella di lavoro Excel (.xlsx, .xlsm, .xlsb, .xls), un foglio di calcolo OpenDocument (.ods) o un file di testo delimitato (.csv, .txt).";
    EXPECT_EQ(dialogs().boxes()[0].text, "Errore durante l'apertura del file 2:\n" + message);
    EXPECT_EQ(new_log_lines(), (std::vector<std::string>{"Errore apertura File 2: " + message}));
    EXPECT_EQ(app().get_text(field::file_path(2)), "");
    write_bytes(path, crafted_xlsx({{"Foglio", {{"A"}, {"1"}}}}));
    browse(2, path);
    EXPECT_EQ(log_lines().back(), "Caricato elenco fogli del File 2: [exit 3] ${x} {.xlsx");
}

// A workbook that changes between browsing and picking a sheet: the pick
// reads what is on disk now, and a failure drops the earlier table.
TEST_F(FileSectionRobustnessTest, InputDeletedOrReplacedBetweenBrowseAndPick) {
    const std::string path = dir_ / "listino.xlsx";
    const std::string original =
        crafted_xlsx({{"Uno", {{"Codice"}, {"a"}, {"b"}}}, {"Due", {{"Nome", "Prezzo"}, {"x", "1"}}}});
    write_bytes(path, original);
    const std::string other_path = dir_ / "altro.xlsx";
    const std::string other = crafted_xlsx({{"Foglio", {{"K"}, {"1"}}}});
    write_bytes(other_path, other);
    browse(1, path);
    browse(2, other_path);
    ASSERT_TRUE(dialogs().boxes().empty());
    const std::vector<std::string> sheets{"Uno", "Due"};

    struct Case {
        std::string what;
        std::function<void()> change;  // what happens to the file behind the program's back
        std::string message;           // the failure's text, "" when the pick succeeds
    };
    const std::string truncated = original.substr(0, original.size() / 2);
    const std::vector<Case> cases{
        {"deleted", [&] { fs::remove(path); }, "Il file \"" + path + "\" non esiste (o non è più disponibile)."},
        // Binary data (a text would be read by its content, as delimited text).
        {"replaced by binary data", [&] { write_bytes(path, "\x01\x02\x03hello"); },
         "Il file non è una cartella di lavoro Excel (.xlsx, .xlsm, .xlsb, .xls), un foglio di calcolo OpenDocument (.ods) o un file di testo delimitato (.csv, .txt)."},
        {"replaced by an empty file", [&] { write_bytes(path, ""); },
         "Il file è vuoto: non è una cartella di lavoro Excel."},
        {"truncated", [&] { write_bytes(path, truncated); }, "*"},
        {"replaced by a folder", [&] { fs::remove(path), fs::create_directory(path); },
         "\"" + path + "\" è una cartella, non un file."},
        {"replaced by a workbook without the sheet", [&] { fs::remove_all(path), write_bytes(path, other); },
         "Foglio \"Due\" non trovato nel file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t boxes_before = dialogs().boxes().size();
        c.change();
        pick_sheet(1, "Due");
        ASSERT_EQ(dialogs().boxes().size(), boxes_before + 1);
        const std::string box = dialogs().boxes().back().text;
        const std::string prefix = "Errore durante la lettura del foglio del file 1:\n";
        ASSERT_EQ(box.substr(0, prefix.size()), prefix);
        const std::string message = box.substr(prefix.size());
        if (c.message != "*") {
            EXPECT_EQ(message, c.message);
        }
        EXPECT_FALSE(message.empty());
        // The box came first, its log entry after it was closed.
        EXPECT_EQ(dialogs().boxes().back().log_at_call.find("Errore lettura foglio File 1: " + message),
                  std::string::npos);
        EXPECT_EQ(log_lines().back(), "Errore lettura foglio File 1: " + message);
        // The earlier table and its column list go; the sheet list and file 2 stay.
        EXPECT_EQ(app().table(1), nullptr);
        EXPECT_TRUE(values(App::column1_combo).empty());
        EXPECT_EQ(values(App::sheet1_combo), sheets);
        EXPECT_EQ(app().table(2)->row_count(), 1u);
        EXPECT_EQ(read_bytes(other_path), other);

        // The window stays usable: with the workbook back, the same pick works.
        fs::remove_all(path);
        write_bytes(path, original);
        pick_sheet(1, "Due");
        EXPECT_EQ(dialogs().boxes().size(), boxes_before + 1);
        EXPECT_EQ(log_lines().back(), "Letto File 1 / foglio 'Due' con 1 righe e 2 colonne.");
        pick_sheet(1, "Uno");
        EXPECT_EQ(log_lines().back(), "Letto File 1 / foglio 'Uno' con 2 righe e 1 colonne.");
    }
    EXPECT_EQ(read_bytes(path), original);
}

// A workbook cut short at any point (an interrupted copy, a full disk at the
// sender's end) is refused with a message, never read as something else.
TEST_F(FileSectionRobustnessTest, TruncatedWorkbookIsRefusedAtEveryCut) {
    std::vector<CraftedSheet> sheets{{"Dati", {{"Codice", "Descrizione"}}}};
    for (int i = 0; i < 200; ++i) sheets[0].rows.push_back({"K" + std::to_string(i), std::string(20, 'd')});
    const std::string full = crafted_xlsx(sheets);
    const std::string good_path = dir_ / "buono.xlsx";
    write_bytes(good_path, full);
    browse(1, good_path);
    ASSERT_TRUE(dialogs().boxes().empty());

    const std::string cut_path = dir_ / "troncato.xlsx";
    for (std::size_t cut : {std::size_t{1}, std::size_t{4}, std::size_t{30}, full.size() / 4, full.size() / 2,
                            full.size() - 200, full.size() - 22, full.size() - 1}) {
        SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(full.size()));
        write_bytes(cut_path, full.substr(0, cut));
        const std::size_t boxes_before = dialogs().boxes().size();
        browse(2, cut_path);
        ASSERT_EQ(dialogs().boxes().size(), boxes_before + 1);
        const std::string box = dialogs().boxes().back().text;
        EXPECT_EQ(box.rfind("Errore durante l'apertura del file 2:\n", 0), 0u) << box;
        EXPECT_EQ(log_lines().back().rfind("Errore apertura File 2: ", 0), 0u) << log_lines().back();
        // A refused browse leaves file 2 as it was: nothing loaded.
        EXPECT_EQ(app().get_text(field::file_path(2)), "");
        EXPECT_EQ(app().table(2), nullptr);
        EXPECT_EQ(read_bytes(cut_path), full.substr(0, cut));
    }
    // File 1 is untouched and the window still loads a good workbook.
    EXPECT_EQ(app().table(1)->row_count(), 200u);
    browse(2, good_path);
    EXPECT_EQ(log_lines().back(), "Caricato elenco fogli del File 2: buono.xlsx");
    EXPECT_EQ(app().table(2)->row_count(), 200u);
    EXPECT_EQ(read_bytes(good_path), full);
}

}  // namespace
}  // namespace brelvo::test
