// The rules section: its layout, and every widget bound both ways to its field.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ui_fixture.hpp"

namespace brelvo::test {
namespace {

using App = ExcelComparatorApp;

const std::string kRules = App::options_section;
const std::string kCondition = kRules + ".condition";
const std::string kPanels = kRules + ".panels";
std::string panel(int n) { return kPanels + ".file" + std::to_string(n); }

class OptionsSectionTest : public AppTest {
protected:
    std::string info(const char* manager, const std::string& widget, const char* key) {
        return tk({"dict", "get", tk({manager, "info", widget}), key});
    }
    bool selected(const std::string& widget) { return tk({widget, "instate", "selected"}) == "1"; }
};

struct CheckBox {
    std::string widget;
    BoolField field;
    std::string text;
};

std::vector<CheckBox> all_check_boxes() {
    std::vector<CheckBox> boxes{{kCondition + ".case", field::case_insensitive, "Ignora maiuscole/minuscole"}};
    for (int n : {1, 2}) {
        boxes.push_back({panel(n) + ".strip", field::strip_spaces(n), "strip() - rimuovi spazi iniziali/finali"});
        boxes.push_back({panel(n) + ".lower", field::lowercase(n), "lower() - converti in minuscolo"});
        boxes.push_back({panel(n) + ".upper", field::uppercase(n), "upper() - converti in maiuscolo"});
        boxes.push_back({panel(n) + ".nospaces", field::remove_internal_spaces(n), "Rimuovi tutti gli spazi interni"});
        boxes.push_back({panel(n) + ".regex", field::regex_enabled(n), "Abilita espressione regolare"});
    }
    return boxes;
}

TEST_F(OptionsSectionTest, ConditionRowIsLaidOutAsOneGridRow) {
    EXPECT_EQ(tk({App::options_section, "cget", "-text"}), "Regole di elaborazione e confronto");
    EXPECT_EQ(info("pack", kRules, "-fill"), "x");
    EXPECT_EQ(info("pack", kRules, "-pady"), "0 10");
    EXPECT_EQ(tk_list({"pack", "slaves", kRules}), (std::vector<std::string>{kCondition, kPanels}));
    EXPECT_EQ(info("pack", kCondition, "-fill"), "x");
    EXPECT_EQ(info("pack", kCondition, "-padx"), "8");
    EXPECT_EQ(info("pack", kCondition, "-pady"), "8");

    struct Cell {
        std::string widget, text, padx;
    };
    const std::vector<Cell> cells{{kCondition + ".label", "Condizione di confronto:", "0 8"},
                                  {kCondition + ".equal", "Uguali", "0"},
                                  {kCondition + ".different", "Diversi", "12 0"},
                                  {kCondition + ".all", "Tutte le righe", "12 0"},
                                  {kCondition + ".case", "Ignora maiuscole/minuscole", "20 0"}};
    for (std::size_t c = 0; c < cells.size(); ++c) {
        SCOPED_TRACE(cells[c].text);
        EXPECT_EQ(tk({cells[c].widget, "cget", "-text"}), cells[c].text);
        EXPECT_EQ(info("grid", cells[c].widget, "-row"), "0");
        EXPECT_EQ(info("grid", cells[c].widget, "-column"), std::to_string(c));
        EXPECT_EQ(info("grid", cells[c].widget, "-sticky"), "w");
        EXPECT_EQ(info("grid", cells[c].widget, "-padx"), cells[c].padx);
    }
    EXPECT_EQ(tk({kCondition + ".equal", "cget", "-variable"}), "::brelvo::compare_mode");
    EXPECT_EQ(tk({kCondition + ".equal", "cget", "-value"}), "equal");
    EXPECT_EQ(tk({kCondition + ".different", "cget", "-variable"}), "::brelvo::compare_mode");
    EXPECT_EQ(tk({kCondition + ".different", "cget", "-value"}), "different");
    EXPECT_EQ(tk({kCondition + ".all", "cget", "-variable"}), "::brelvo::compare_mode");
    EXPECT_EQ(tk({kCondition + ".all", "cget", "-value"}), "all");
}

TEST_F(OptionsSectionTest, PanelsShareTheRowAndStackTheirWidgets) {
    EXPECT_EQ(info("pack", kPanels, "-fill"), "x");
    EXPECT_EQ(info("pack", kPanels, "-padx"), "8");
    EXPECT_EQ(info("pack", kPanels, "-pady"), "0 8");
    for (int c : {0, 1}) EXPECT_EQ(tk({"grid", "columnconfigure", kPanels, c, "-weight"}), "1");

    for (int n : {1, 2}) {
        SCOPED_TRACE("file " + std::to_string(n));
        const std::string p = panel(n);
        EXPECT_EQ(tk({"winfo", "class", p}), "TLabelframe");
        EXPECT_EQ(tk({p, "cget", "-text"}), "Trasformazioni File " + std::to_string(n));
        EXPECT_EQ(info("grid", p, "-column"), std::to_string(n - 1));
        EXPECT_EQ(info("grid", p, "-row"), "0");
        EXPECT_EQ(info("grid", p, "-sticky"), "nesw");
        EXPECT_EQ(info("grid", p, "-padx"), "6");
        EXPECT_EQ(info("grid", p, "-pady"), "4");

        struct Packed {
            std::string suffix, pady;
        };
        // (pack reports "2 2" as "2")
        const std::vector<Packed> order{{".strip", "8 2"},  {".lower", "2"},     {".upper", "2"},
                                        {".nospaces", "2"}, {".regex", "8 2"},   {".pattern", "4 8"},
                                        {".help", "0 8"}};
        std::vector<std::string> expected_slaves;
        for (const Packed& w : order) {
            expected_slaves.push_back(p + w.suffix);
            EXPECT_EQ(info("pack", p + w.suffix, "-anchor"), "w") << w.suffix;
            EXPECT_EQ(info("pack", p + w.suffix, "-padx"), "8") << w.suffix;
            EXPECT_EQ(info("pack", p + w.suffix, "-pady"), w.pady) << w.suffix;
        }
        EXPECT_EQ(tk_list({"pack", "slaves", p}), expected_slaves);
        EXPECT_EQ(info("pack", p + ".pattern", "-fill"), "x");

        const std::string form = p + ".pattern";
        EXPECT_EQ(tk({"grid", "columnconfigure", form, 1, "-weight"}), "1");
        const std::vector<std::vector<std::string>> grid{{form + ".pattern_label", "Pattern regex", "0", "0", "w"},
                                                         {form + ".pattern", "", "0", "1", "ew"},
                                                         {form + ".repl_label", "Sostituzione", "1", "0", "w"},
                                                         {form + ".repl", "", "1", "1", "ew"}};
        for (const auto& cell : grid) {
            if (!cell[1].empty()) {
                EXPECT_EQ(tk({cell[0], "cget", "-text"}), cell[1]);
                EXPECT_EQ(info("grid", cell[0], "-padx"), "0 6");
            }
            EXPECT_EQ(info("grid", cell[0], "-row"), cell[2]) << cell[0];
            EXPECT_EQ(info("grid", cell[0], "-column"), cell[3]) << cell[0];
            EXPECT_EQ(info("grid", cell[0], "-sticky"), cell[4]) << cell[0];
            EXPECT_EQ(info("grid", cell[0], "-pady"), "2") << cell[0];
        }

        EXPECT_EQ(tk({p + ".help", "cget", "-text"}),
                  "Esempio: pattern='[^0-9]' e sostituzione='' per tenere solo i numeri");
        EXPECT_EQ(tk({p + ".help", "cget", "-wraplength"}), "410");
    }
    // Side by side on screen, equally wide.
    tk({"update"});
    EXPECT_LT(std::stoi(tk({"winfo", "x", panel(1)})), std::stoi(tk({"winfo", "x", panel(2)})));
    EXPECT_EQ(tk({"winfo", "width", panel(1)}), tk({"winfo", "width", panel(2)}));
}

TEST_F(OptionsSectionTest, EveryCheckBoxDrivesItsFieldAndFollowsIt) {
    for (const CheckBox& box : all_check_boxes()) {
        SCOPED_TRACE(box.widget);
        EXPECT_EQ(tk({box.widget, "cget", "-text"}), box.text);
        EXPECT_EQ(tk({box.widget, "cget", "-variable"}), FormState::var_name(box.field));
        EXPECT_EQ(selected(box.widget), box.field.initial);

        tk({box.widget, "invoke"});
        EXPECT_EQ(app().get_bool(box.field), !box.field.initial);
        tk({box.widget, "invoke"});
        EXPECT_EQ(app().get_bool(box.field), box.field.initial);

        app().set_bool(box.field, true);
        EXPECT_TRUE(selected(box.widget));
        app().set_bool(box.field, false);
        EXPECT_FALSE(selected(box.widget));
    }
    // Each box drives only its own field.
    for (const CheckBox& box : all_check_boxes()) app().set_bool(box.field, box.field.initial);
    tk({panel(2) + ".upper", "invoke"});
    for (const CheckBox& box : all_check_boxes()) {
        const bool is_upper2 = box.field.name == field::uppercase_2.name;
        EXPECT_EQ(app().get_bool(box.field), is_upper2 ? true : box.field.initial) << box.widget;
    }
}

TEST_F(OptionsSectionTest, BothCaseBoxesMayBeTickedAndNothingIsEverDisabled) {
    tk({panel(1) + ".lower", "invoke"});
    tk({panel(1) + ".upper", "invoke"});
    EXPECT_TRUE(app().get_bool(field::lowercase_1));
    EXPECT_TRUE(app().get_bool(field::uppercase_1));
    EXPECT_TRUE(selected(panel(1) + ".lower"));

    // The regex off or on, the pattern entries stay editable.
    std::vector<std::string> widgets;
    for (const CheckBox& box : all_check_boxes()) widgets.push_back(box.widget);
    for (int n : {1, 2}) {
        widgets.push_back(panel(n) + ".pattern.pattern");
        widgets.push_back(panel(n) + ".pattern.repl");
    }
    widgets.push_back(kCondition + ".equal");
    widgets.push_back(kCondition + ".different");
    widgets.push_back(kCondition + ".all");
    for (bool regex : {false, true}) {
        app().set_bool(field::regex_enabled_1, regex);
        app().set_bool(field::regex_enabled_2, regex);
        for (const std::string& w : widgets) EXPECT_EQ(tk({w, "instate", "disabled"}), "0") << w;
    }
}

TEST_F(OptionsSectionTest, ConditionRadioButtonsDriveCompareModeAndFollowIt) {
    tk({kCondition + ".different", "invoke"});
    EXPECT_EQ(app().get_text(field::compare_mode), "different");
    EXPECT_TRUE(selected(kCondition + ".different"));
    EXPECT_FALSE(selected(kCondition + ".equal"));
    tk({kCondition + ".equal", "invoke"});
    EXPECT_EQ(app().get_text(field::compare_mode), "equal");

    app().set_text(field::compare_mode, "different");
    EXPECT_TRUE(selected(kCondition + ".different"));
    EXPECT_FALSE(selected(kCondition + ".equal"));

    tk({kCondition + ".all", "invoke"});
    EXPECT_EQ(app().get_text(field::compare_mode), "all");
    EXPECT_TRUE(selected(kCondition + ".all"));
    EXPECT_FALSE(selected(kCondition + ".different"));
}

TEST_F(OptionsSectionTest, PatternEntriesDriveTheirFieldsAndFollowThem) {
    const std::string odd = "[exit 3] ${x} { \\ \xF0\x9F\x98\x80";  // typed as it is, never evaluated
    for (int n : {1, 2}) {
        for (const auto& [suffix, f] : {std::pair{".pattern.pattern", field::regex_pattern(n)},
                                        std::pair{".pattern.repl", field::regex_repl(n)}}) {
            const std::string entry = panel(n) + suffix;
            SCOPED_TRACE(entry);
            EXPECT_EQ(tk({entry, "cget", "-textvariable"}), FormState::var_name(f));
            tk({entry, "insert", "end", odd});
            EXPECT_EQ(app().get_text(f), odd);
            tk({entry, "delete", 0, "end"});
            EXPECT_EQ(app().get_text(f), "");
            app().set_text(f, "([A-Z]+)-$1");
            EXPECT_EQ(tk({entry, "get"}), "([A-Z]+)-$1");
        }
    }
    EXPECT_EQ(tk({"info", "exists", "::x"}), "0");
}

TEST_F(OptionsSectionTest, WidgetsFollowTheirFieldsAfterAReset) {
    for (const CheckBox& box : all_check_boxes()) tk({box.widget, "invoke"});
    tk({kCondition + ".all", "invoke"});
    for (int n : {1, 2}) {
        tk({panel(n) + ".pattern.pattern", "insert", 0, "\\d+"});
        tk({panel(n) + ".pattern.repl", "insert", 0, "N"});
    }

    app().reset_form();

    // The two strip boxes and the shared case box are ticked, every other box is clear.
    for (const CheckBox& box : all_check_boxes()) {
        const bool ticked = box.field.name == field::strip_spaces_1.name ||
                            box.field.name == field::strip_spaces_2.name ||
                            box.field.name == field::case_insensitive.name;
        EXPECT_EQ(selected(box.widget), ticked) << box.widget;
        EXPECT_EQ(app().get_bool(box.field), ticked) << box.widget;
    }
    EXPECT_TRUE(selected(kCondition + ".equal"));
    EXPECT_FALSE(selected(kCondition + ".different"));
    EXPECT_FALSE(selected(kCondition + ".all"));
    EXPECT_EQ(app().get_text(field::compare_mode), "equal");
    for (int n : {1, 2}) {
        EXPECT_EQ(tk({panel(n) + ".pattern.pattern", "get"}), "");
        EXPECT_EQ(tk({panel(n) + ".pattern.repl", "get"}), "");
    }
    // And they still drive the fields afterwards.
    tk({panel(1) + ".strip", "invoke"});
    EXPECT_FALSE(app().get_bool(field::strip_spaces_1));
}

}  // namespace
}  // namespace brelvo::test
