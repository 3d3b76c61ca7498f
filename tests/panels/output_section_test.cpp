// The output section: its grid, the widgets bound to their fields, and the
// save dialog of "Salva come...".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ui_fixture.hpp"

namespace brelvo::test {
namespace {

using App = ExcelComparatorApp;

const std::string kOutput = App::output_section;
std::string w(const char* name) { return kOutput + "." + name; }

class OutputSectionTest : public AppTest {
protected:
    std::string grid(const std::string& widget, const char* key) {
        return tk({"dict", "get", tk({"grid", "info", widget}), key});
    }
    bool selected(const std::string& widget) { return tk({widget, "instate", "selected"}) == "1"; }
};

TEST_F(OutputSectionTest, GridHasEveryWidgetInItsCell) {
    EXPECT_EQ(tk({kOutput, "cget", "-text"}), "Output");
    EXPECT_EQ(tk({"dict", "get", tk({"pack", "info", kOutput}), "-fill"}), "x");
    EXPECT_EQ(tk({"dict", "get", tk({"pack", "info", kOutput}), "-pady"}), "0 10");
    EXPECT_EQ(tk({"grid", "columnconfigure", kOutput, 1, "-weight"}), "1");
    EXPECT_EQ(tk({"grid", "columnconfigure", kOutput, 0, "-weight"}), "0");

    struct Cell {
        std::string widget, text;
        int row, column;
        std::string sticky, padx, pady;
    };
    const std::vector<Cell> cells{
        {w("content_label"), "Contenuto del file generato:", 0, 0, "w", "8", "8"},
        {w("matched1"), "Righe del File 1 che soddisfano il filtro", 0, 1, "w", "8", "0"},
        {w("matched2"), "Righe del File 2 che soddisfano il filtro", 1, 1, "w", "8", "0"},
        {w("joined"), "Join completo tra File 1 e File 2", 2, 1, "w", "8", "0"},
        {w("differences"), "Report differenze tra File 1 e File 2", 3, 1, "w", "8", "0"},
        {w("join_label"), "Tipo di join (solo se output = Join completo):", 4, 0, "w", "8", "8"},
        {w("join"), "", 4, 1, "w", "8", "8"},
        {w("path_label"), "File Excel di destinazione", 5, 0, "w", "8", "8"},
        {w("path"), "", 5, 1, "ew", "8", "8"},
        {w("save"), "Salva come...", 5, 2, "", "8", "8"},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.widget);
        if (!c.text.empty()) {
            EXPECT_EQ(tk({c.widget, "cget", "-text"}), c.text);
        }
        EXPECT_EQ(grid(c.widget, "-row"), std::to_string(c.row));
        EXPECT_EQ(grid(c.widget, "-column"), std::to_string(c.column));
        EXPECT_EQ(grid(c.widget, "-sticky"), c.sticky);
        EXPECT_EQ(grid(c.widget, "-padx"), c.padx);
        EXPECT_EQ(grid(c.widget, "-pady"), c.pady);
    }
    EXPECT_EQ(tk_list({"grid", "slaves", kOutput}).size(), cells.size());
    EXPECT_EQ(tk({w("join"), "cget", "-width"}), "12");
    EXPECT_EQ(tk({w("path"), "cget", "-width"}), "75");
    EXPECT_EQ(tk({w("save"), "cget", "-command"}), "::brelvo::ui::select_output_file");
}

TEST_F(OutputSectionTest, RadioButtonsDriveOutputModeAndFollowIt) {
    const std::vector<std::pair<std::string, std::string>> radios{
        {w("matched1"), "matched_file1"},
        {w("matched2"), "matched_file2"},
        {w("joined"), "joined"},
        {w("differences"), "differences"}};
    EXPECT_TRUE(selected(w("matched1")));
    for (const auto& [radio, value] : radios) {
        EXPECT_EQ(tk({radio, "cget", "-variable"}), "::brelvo::output_mode");
        tk({radio, "invoke"});
        EXPECT_EQ(app().get_text(field::output_mode), value);
    }
    for (const auto& [radio, value] : radios) {
        app().set_text(field::output_mode, value);
        for (const auto& [other, other_value] : radios) EXPECT_EQ(selected(other), other == radio) << other;
    }
    app().reset_form();
    EXPECT_TRUE(selected(w("matched1")));
    EXPECT_FALSE(selected(w("joined")));
    EXPECT_FALSE(selected(w("differences")));
}

TEST_F(OutputSectionTest, JoinDropDownOffersTheFourKindsIsReadOnlyAndAlwaysEnabled) {
    const std::string join = w("join");
    EXPECT_EQ(tk_list({join, "cget", "-values"}), (std::vector<std::string>{"left", "right", "inner", "outer"}));
    EXPECT_EQ(tk({join, "cget", "-textvariable"}), "::brelvo::join_mode");
    EXPECT_EQ(tk({join, "get"}), "left");
    for (const char* mode : {"matched_file1", "matched_file2", "joined", "differences"}) {
        app().set_text(field::output_mode, mode);
        EXPECT_EQ(tk({join, "instate", "readonly"}), "1") << mode;
        EXPECT_EQ(tk({join, "instate", "disabled"}), "0") << mode;
    }
    // Picking an entry (as the list does) sets the field; the field shows in the box.
    tk({join, "current", 3});
    EXPECT_EQ(app().get_text(field::join_mode), "outer");
    app().set_text(field::join_mode, "inner");
    EXPECT_EQ(tk({join, "get"}), "inner");
    app().reset_form();
    EXPECT_EQ(tk({join, "get"}), "left");
}

TEST_F(OutputSectionTest, PathEntryDrivesOutputPathAndFollowsIt) {
    const std::string entry = w("path");
    EXPECT_EQ(tk({entry, "cget", "-textvariable"}), "::brelvo::output_path");
    tk({entry, "insert", "end", "  /tmp/[exit 3]/${x}.xlsx  "});
    EXPECT_EQ(app().get_text(field::output_path), "  /tmp/[exit 3]/${x}.xlsx  ");  // kept as typed
    app().set_text(field::output_path, "/tmp/altro.xlsx");
    EXPECT_EQ(tk({entry, "get"}), "/tmp/altro.xlsx");
    app().reset_form();
    EXPECT_EQ(tk({entry, "get"}), "");
    EXPECT_EQ(tk({entry, "instate", "disabled"}), "0");
}

TEST_F(OutputSectionTest, SaveAsAsksWithItsSettingsAndTakesTheChosenPath) {
    const std::string chosen = "/home/utente/Documenti/risultato [1] \xF0\x9F\x98\x80.xlsx";
    dialogs().answers.push_back(chosen);
    tk({w("save"), "invoke"});

    ASSERT_EQ(dialogs().calls.size(), 1u);
    const DialogCall& call = dialogs().calls[0];
    EXPECT_EQ(call.type, DialogCall::Type::Save);
    EXPECT_EQ(call.title, "Salva file Excel di output");
    EXPECT_EQ(call.default_extension, ".xlsx");
    EXPECT_EQ(call.initial_file, "brelvo_excel_comparator_output.xlsx");
    ASSERT_EQ(call.filters.size(), 1u);
    EXPECT_EQ(call.filters[0].label, "Excel files");
    EXPECT_EQ(call.filters[0].patterns, std::vector<std::string>{"*.xlsx"});

    EXPECT_EQ(app().get_text(field::output_path), chosen);
    EXPECT_EQ(tk({w("path"), "get"}), chosen);
    EXPECT_EQ(log_contents(), "Applicazione pronta.\nPercorso output impostato: " + chosen + "\n");
    EXPECT_EQ(status(), "Percorso output impostato: " + chosen);
}

TEST_F(OutputSectionTest, CancellingKeepsTheTypedPathAndLogsNothing) {
    tk({w("path"), "insert", 0, "  /tmp/digitato.xlsx "});
    app().select_output_file();  // no answer: the user cancels
    ASSERT_EQ(dialogs().calls.size(), 1u);
    EXPECT_EQ(app().get_text(field::output_path), "  /tmp/digitato.xlsx ");
    EXPECT_EQ(log_contents(), "Applicazione pronta.\n");
    EXPECT_EQ(status(), "Seleziona i due file Excel per iniziare.");
    EXPECT_TRUE(dialogs().boxes().empty());

    // A path chosen earlier is kept too.
    dialogs().answers.push_back("/tmp/scelto.xlsx");
    app().select_output_file();
    app().select_output_file();
    EXPECT_EQ(app().get_text(field::output_path), "/tmp/scelto.xlsx");
    EXPECT_EQ(log_contents(), "Applicazione pronta.\nPercorso output impostato: /tmp/scelto.xlsx\n");
}

}  // namespace
}  // namespace brelvo::test
