// The main window: start-up state, the action bar, reset, credits and log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/busy_cursor.hpp"
#include "support/ui_fixture.hpp"
#include "workbook/failure.hpp"

namespace brelvo::test {
namespace {

using App = ExcelComparatorApp;

TEST_F(AppTest, StartsWithEveryFieldAtItsInitialValue) {
    const std::vector<std::pair<std::string, std::string>> text_fields{
        {"file1_path", ""},      {"file2_path", ""},       {"sheet1_name", ""},
        {"sheet2_name", ""},     {"column1_name", ""},     {"column2_name", ""},
        {"column1_name_2", ""},  {"column1_name_3", ""},   {"column2_name_2", ""},
        {"column2_name_3", ""},
        {"output_path", ""},     {"compare_mode", "equal"}, {"output_mode", "matched_file1"},
        {"join_mode", "left"},   {"regex_pattern_1", ""},  {"regex_pattern_2", ""},
        {"regex_repl_1", ""},    {"regex_repl_2", ""},
        {"status_var", "Seleziona i due file Excel per iniziare."}};
    for (const auto& [name, initial] : text_fields)
        EXPECT_EQ(tk({"set", "::brelvo::" + name}), initial) << name;

    const std::vector<std::pair<std::string, bool>> bool_fields{
        {"case_insensitive", true},          {"strip_spaces_1", true},           {"strip_spaces_2", true},
        {"lowercase_1", false},              {"lowercase_2", false},             {"uppercase_1", false},
        {"uppercase_2", false},              {"remove_internal_spaces_1", false}, {"remove_internal_spaces_2", false},
        {"regex_enabled_1", false},          {"regex_enabled_2", false}};
    for (const auto& [name, initial] : bool_fields) {
        EXPECT_EQ(tk({"string", "is", "true", "-strict", tk({"set", "::brelvo::" + name})}), initial ? "1" : "0")
            << name;
    }
    EXPECT_EQ(field::all_text.size() + field::all_bool.size(), text_fields.size() + bool_fields.size());
    EXPECT_EQ(app().table(1), nullptr);
    EXPECT_EQ(app().table(2), nullptr);
}

TEST_F(AppTest, WindowHasItsTitleSizeAndSectionsInOrder) {
    EXPECT_EQ(tk({"wm", "title", "."}), "Brelvo Excel Comparator");
    EXPECT_EQ(tk({"wm", "minsize", "."}), "1024 768");

    // Top to bottom on screen: the sections in packing order, then the log
    // frame above the status line (which is packed from the bottom edge).
    EXPECT_EQ(tk_list({"pack", "slaves", App::main_frame}),
              (std::vector<std::string>{App::heading_label, App::subtitle_label, App::file_section,
                                        App::options_section, App::output_section, App::actions_section,
                                        App::status_label, App::log_frame}));
    EXPECT_EQ(tk({"dict", "get", tk({"pack", "info", App::status_label}), "-side"}), "bottom");
    EXPECT_EQ(tk({"dict", "get", tk({"pack", "info", App::status_label}), "-fill"}), "x");
    tk({"update"});
    std::vector<int> tops;
    for (const char* w : {App::heading_label, App::subtitle_label, App::file_section, App::options_section,
                          App::output_section, App::actions_section, App::log_frame, App::status_label})
        tops.push_back(std::stoi(tk({"winfo", "y", w})));
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end()));
    // At the minimum size the status line is still inside the window.
    EXPECT_LE(std::stoi(tk({"winfo", "y", App::status_label})) + std::stoi(tk({"winfo", "height", App::status_label})),
              std::stoi(tk({"winfo", "height", App::main_frame})));
    EXPECT_EQ(tk({App::main_frame, "cget", "-padding"}), "14");

    EXPECT_EQ(tk({App::heading_label, "cget", "-text"}), "Brelvo Excel Comparator");
    const auto font = tk_list({App::heading_label, "cget", "-font"});
    ASSERT_EQ(font.size(), 3u);
    EXPECT_EQ(font[1], "18");
    EXPECT_EQ(font[2], "bold");
    const auto families = tk_list({"font", "families"});
    EXPECT_NE(std::find(families.begin(), families.end(), font[0]), families.end()) << font[0] << " not installed";
    if (std::find(families.begin(), families.end(), "Segoe UI") != families.end()) {
        EXPECT_EQ(font[0], "Segoe UI");
    }
    EXPECT_EQ(tk({"dict", "get", tk({"pack", "info", App::heading_label}), "-pady"}), "0 10");

    EXPECT_EQ(tk({App::subtitle_label, "cget", "-text"}),
              "Confronta due file Excel, normalizza i valori delle colonne selezionate e genera un nuovo file Excel "
              "filtrato.");
    EXPECT_EQ(tk({App::subtitle_label, "cget", "-wraplength"}), "900");

    EXPECT_EQ(tk({App::file_section, "cget", "-text"}), "File e colonne");
    EXPECT_EQ(tk({App::options_section, "cget", "-text"}), "Regole di elaborazione e confronto");
    EXPECT_EQ(tk({App::output_section, "cget", "-text"}), "Output");
    EXPECT_EQ(tk({App::log_frame, "cget", "-text"}), "Log e anteprima");
    const std::string log_pack = tk({"pack", "info", App::log_frame});
    EXPECT_EQ(tk({"dict", "get", log_pack, "-expand"}), "1");
    EXPECT_EQ(tk({"dict", "get", log_pack, "-fill"}), "both");
    EXPECT_EQ(tk({"dict", "get", log_pack, "-pady"}), "10 0");

    EXPECT_EQ(tk({App::log_text, "cget", "-height"}), "16");
    EXPECT_EQ(tk({App::log_text, "cget", "-wrap"}), "word");
    EXPECT_EQ(tk({App::log_text, "cget", "-state"}), "disabled");
    EXPECT_EQ(tk({"dict", "get", tk({"pack", "info", App::log_text}), "-padx"}), "10");

    EXPECT_EQ(tk({App::status_label, "cget", "-textvariable"}), "::brelvo::status_var");
    EXPECT_EQ(tk({App::status_label, "cget", "-relief"}), "sunken");
    EXPECT_EQ(log_contents(), "Applicazione pronta.\n");
    EXPECT_EQ(status(), "Seleziona i due file Excel per iniziare.");
}

/// Records the window-manager requests of start-up: without a window
/// manager on the test display a zoom request is never granted, so the test
/// checks what was asked.
class WindowManagerTest : public AppTest {
protected:
    void prepare(Tcl_Interp* interp) override {
        tcl::call(interp, {"rename", "wm", "::brelvo_test_real_wm"});
        commands_ = std::make_unique<tcl::CommandRegistry>(interp);
        commands_->add("::wm", [this, interp](std::span<Tcl_Obj* const> args) {
            std::vector<tcl::Obj> command{tcl::to_obj(std::string_view("::brelvo_test_real_wm"))};
            std::string words;
            for (Tcl_Obj* a : args) {
                command.emplace_back(a);
                words += (words.empty() ? "" : " ") + tcl::to_utf8(a);
            }
            requests_.push_back(words);
            Tcl_SetObjResult(interp, tcl::call(interp, command).get());
        });
    }
    void TearDown() override {
        AppTest::TearDown();
        commands_.reset();
    }
    std::vector<std::string> requests_;
    std::unique_ptr<tcl::CommandRegistry> commands_;
};

TEST_F(WindowManagerTest, StartUpAsksForTheMaximisedWindow) {
    const std::string system = tk({"tk", "windowingsystem"});
    const std::string zoom = system == "x11" ? "attributes . -zoomed 1" : "state . zoomed";
    const std::vector<std::string> expected{"title . Brelvo Excel Comparator", "geometry . 1024x768",
                                            "minsize . 1024 768", zoom};
    ASSERT_GE(requests_.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(requests_.begin(), requests_.begin() + expected.size()), expected);
}

TEST_F(AppTest, ActionBarHasFourButtonsThatCallTheirHandlers) {
    const auto buttons = tk_list({"pack", "slaves", App::actions_section});
    ASSERT_EQ(buttons.size(), 4u);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Avvia", "0 8"}, {"Anteprima chiavi elaborate", "0 8"}, {"Reset", "0 8"}, {"Crediti", "0"}};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(tk({buttons[i], "cget", "-text"}), expected[i].first);
        const std::string info = tk({"pack", "info", buttons[i]});
        EXPECT_EQ(tk({"dict", "get", info, "-side"}), "left");
        EXPECT_EQ(tk({"dict", "get", info, "-padx"}), expected[i].second) << expected[i].first;
    }

    tk({buttons[2], "invoke"});
    EXPECT_EQ(status(), "Form resettata.");
    tk({buttons[3], "invoke"});
    ASSERT_EQ(dialogs().boxes().size(), 1u);
    EXPECT_EQ(dialogs().boxes()[0].title, "Credits");
}

TEST_F(AppTest, ResetReturnsEveryFieldToItsInitialValueAndKeepsTheLog) {
    app().log("Voce precedente");
    for (TextField f : field::all_text) app().set_text(f, "cambiato");
    for (BoolField f : field::all_bool) app().set_bool(f, !f.initial);
    for (const char* combo : {App::sheet1_combo, App::sheet2_combo, App::column1_combo, App::column2_combo,
                              App::column1_2_combo, App::column1_3_combo, App::column2_2_combo, App::column2_3_combo})
        tk({combo, "configure", "-values", tcl::list({"Uno", "Due"})});

    app().reset_form();

    for (TextField f : field::all_text) {
        if (f.name == field::status_var.name) continue;
        EXPECT_EQ(app().get_text(f), f.initial) << f.name;
    }
    for (BoolField f : field::all_bool) EXPECT_EQ(app().get_bool(f), f.initial) << f.name;
    // The widgets follow their fields.
    EXPECT_EQ(tk({".main.files.path1", "get"}), "");
    for (const char* combo : {App::sheet1_combo, App::sheet2_combo, App::column1_combo, App::column2_combo})
        EXPECT_EQ(tk({combo, "cget", "-values"}), "") << combo;
    // The further key columns offer only the choice of none.
    for (const char* combo : {App::column1_2_combo, App::column1_3_combo, App::column2_2_combo, App::column2_3_combo})
        EXPECT_EQ(tk({combo, "cget", "-values"}), "(nessuna)") << combo;
    EXPECT_EQ(status(), "Form resettata.");
    EXPECT_EQ(log_contents(), "Applicazione pronta.\nVoce precedente\nForm resettata.\n");
}

TEST_F(AppTest, ResetWithNothingLoadedStillLogs) {
    app().reset_form();
    EXPECT_EQ(log_contents(), "Applicazione pronta.\nForm resettata.\n");
}

TEST_F(AppTest, CreditsShowTheMakerByteForByteAndLogNothing) {
    app().show_credits();
    const auto boxes = dialogs().boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Credits");
    EXPECT_EQ(boxes[0].box_kind, BoxKind::Info);
    const std::string indent = "                ";  // 16 spaces
    EXPECT_EQ(boxes[0].text, "Brelvo Excel Comparator\n" +
                                 indent + "Software sviluppato da:\n" +
                                 indent + "\n" +
                                 indent + "Brelvo Software S.r.l.\n" +
                                 indent + "Via dei Tessitori 14\n" +
                                 indent + "20121 Milano (MI)\n" +
                                 indent + "\n" +
                                 indent + "\n" +
                                 indent + "https://www.example.com\n" +
                                 indent + "info@example.com");
    EXPECT_EQ(std::count(boxes[0].text.begin(), boxes[0].text.end(), '\n'), 9);
    EXPECT_EQ(log_contents(), "Applicazione pronta.\n");
    EXPECT_EQ(status(), "Seleziona i due file Excel per iniziare.");
}

TEST_F(AppTest, LogAppendsExactlyTheMessageAndPutsAllOfItInTheStatus) {
    struct Case {
        std::string message;
        std::string logged;  // what the log area gains
    };
    const std::vector<Case> cases{
        {"Riga con a capo\n", "Riga con a capo\n\n"},  // leaves an empty line behind it
        {"Prima riga\nSeconda riga\nTerza", "Prima riga\nSeconda riga\nTerza\n"},
        {"[exit 3] ${x} {", "[exit 3] ${x} {\n"},
        {"[set ::ran 1] $::brelvo::status_var \\", "[set ::ran 1] $::brelvo::status_var \\\n"},
        {"Perché città €100 Straße", "Perché città €100 Straße\n"},
        {"Fuori dal piano di base: \xF0\x9F\x98\x80 \xF0\x9D\x84\x9E fine",
         "Fuori dal piano di base: \xF0\x9F\x98\x80 \xF0\x9D\x84\x9E fine\n"},
        {"", "\n"},
    };
    std::string expected = "Applicazione pronta.\n";
    for (const Case& c : cases) {
        app().log(c.message);
        expected += c.logged;
        EXPECT_EQ(log_contents(), expected) << c.message;
        EXPECT_EQ(status(), c.message);
        EXPECT_EQ(tk({App::status_label, "cget", "-textvariable"}), "::brelvo::status_var");
        EXPECT_EQ(tk({App::log_text, "cget", "-state"}), "disabled");
    }
    EXPECT_EQ(tk({"info", "exists", "::ran"}), "0");
    EXPECT_EQ(tk({"info", "exists", "::x"}), "0");
}

TEST_F(AppTest, LogFollowsTheNewestEntry) {
    for (int i = 0; i < 200; ++i) app().log("Voce " + std::to_string(i));
    tk({"update"});
    const auto view = tk_list({App::log_text, "yview"});
    ASSERT_EQ(view.size(), 2u);
    EXPECT_EQ(view[1], "1.0");
    EXPECT_NE(view[0], "0.0");
}

TEST_F(AppTest, UserCannotTypeIntoTheLog) {
    EXPECT_EQ(tk({App::log_text, "insert", "end", "digitato"}), "");
    EXPECT_EQ(log_contents(), "Applicazione pronta.\n");
}

TEST_F(AppTest, BusyCursorIsRestoredOnEveryWayOut) {
    tk({".", "configure", "-cursor", "hand2"});
    try {
        BusyCursor busy(interp());
        EXPECT_EQ(tk({".", "cget", "-cursor"}), "watch");
        throw Failure("interrotto");
    } catch (const Failure&) {
    }
    EXPECT_EQ(tk({".", "cget", "-cursor"}), "hand2");
}

TEST_F(AppTest, ClosingTheWindowEndsTheEventLoop) {
    tk({"after", "idle", tcl::list({"destroy", "."})});
    Tk_MainLoop();  // returns only once the main window is gone
    EXPECT_EQ(Tk_GetNumMainWindows(), 0);
    // The application is destroyed after its window, as at the end of main.
}

}  // namespace
}  // namespace brelvo::test
