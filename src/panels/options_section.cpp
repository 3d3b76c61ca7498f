// The rules section: comparison condition, shared case option and the two
// transformation panels. The widgets only edit their form fields; none of
// them is ever disabled, so every option can be set in any order.

#include "shell/app.hpp"

namespace brelvo {

void ExcelComparatorApp::_build_options_section(const std::string& parent) {
    const std::string frame = parent + ".rules";
    tk({"ttk::labelframe", frame, "-text", "Regole di elaborazione e confronto"});
    tk({"pack", frame, "-fill", "x", "-pady", tcl::list({0, 10})});

    // Condition row: one grid row, every widget at the left of its cell.
    const std::string condition = frame + ".condition";
    tk({"ttk::frame", condition});
    tk({"pack", condition, "-fill", "x", "-padx", 8, "-pady", 8});
    const std::string mode_var = FormState::var_name(field::compare_mode);
    tk({"ttk::label", condition + ".label", "-text", "Condizione di confronto:"});
    tk({"ttk::radiobutton", condition + ".equal", "-text", "Uguali", "-variable", mode_var, "-value", "equal"});
    tk({"ttk::radiobutton", condition + ".different", "-text", "Diversi", "-variable", mode_var, "-value",
        "different"});
    // No filter: every row, e.g. the whole of file 1 with file 2's columns
    // where its code exists (a left join).
    tk({"ttk::radiobutton", condition + ".all", "-text", "Tutte le righe", "-variable", mode_var, "-value", "all"});
    tk({"ttk::checkbutton", condition + ".case", "-text", "Ignora maiuscole/minuscole", "-variable",
        FormState::var_name(field::case_insensitive)});
    tk({"grid", condition + ".label", "-row", 0, "-column", 0, "-sticky", "w", "-padx", tcl::list({0, 8})});
    tk({"grid", condition + ".equal", "-row", 0, "-column", 1, "-sticky", "w"});
    tk({"grid", condition + ".different", "-row", 0, "-column", 2, "-sticky", "w", "-padx", tcl::list({12, 0})});
    tk({"grid", condition + ".all", "-row", 0, "-column", 3, "-sticky", "w", "-padx", tcl::list({12, 0})});
    tk({"grid", condition + ".case", "-row", 0, "-column", 4, "-sticky", "w", "-padx", tcl::list({20, 0})});

    // Panels row: file 1 and file 2 side by side, sharing the width equally.
    const std::string panels = frame + ".panels";
    tk({"ttk::frame", panels});
    tk({"pack", panels, "-fill", "x", "-padx", 8, "-pady", tcl::list({0, 8})});
    tk({"grid", "columnconfigure", panels, 0, "-weight", 1});
    tk({"grid", "columnconfigure", panels, 1, "-weight", 1});
    _build_transform_panel(panels, 0, "Trasformazioni File 1", 1);
    _build_transform_panel(panels, 1, "Trasformazioni File 2", 2);
}

void ExcelComparatorApp::_build_transform_panel(const std::string& parent, int column_index, const std::string& title,
                                                int file_num) {
    const int n = file_num == 1 ? 1 : 2;
    const std::string panel = parent + ".file" + std::to_string(n);
    tk({"ttk::labelframe", panel, "-text", title});
    tk({"grid", panel, "-row", 0, "-column", column_index, "-sticky", "nsew", "-padx", 6, "-pady", 4});

    struct Box {
        const char* name;
        const char* text;
        BoolField field;
        int space_above;
    };
    const Box boxes[] = {
        {"strip", "strip() - rimuovi spazi iniziali/finali", field::strip_spaces(n), 8},
        {"lower", "lower() - converti in minuscolo", field::lowercase(n), 2},
        {"upper", "upper() - converti in maiuscolo", field::uppercase(n), 2},
        {"nospaces", "Rimuovi tutti gli spazi interni", field::remove_internal_spaces(n), 2},
        {"regex", "Abilita espressione regolare", field::regex_enabled(n), 8},
    };
    for (const Box& b : boxes) {
        const std::string box = panel + "." + b.name;
        tk({"ttk::checkbutton", box, "-text", b.text, "-variable", FormState::var_name(b.field)});
        tk({"pack", box, "-anchor", "w", "-padx", 8, "-pady", tcl::list({b.space_above, 2})});
    }

    // Pattern form: labels on the left, the entries take the extra width.
    const std::string form = panel + ".pattern";
    tk({"ttk::frame", form});
    tk({"pack", form, "-anchor", "w", "-fill", "x", "-padx", 8, "-pady", tcl::list({4, 8})});
    tk({"grid", "columnconfigure", form, 1, "-weight", 1});
    struct Row {
        const char* name;
        const char* label;
        TextField field;
    };
    const Row rows[] = {{"pattern", "Pattern regex", field::regex_pattern(n)},
                        {"repl", "Sostituzione", field::regex_repl(n)}};
    for (int r = 0; r < 2; ++r) {
        const std::string label = form + "." + rows[r].name + "_label";
        const std::string entry = form + "." + rows[r].name;
        tk({"ttk::label", label, "-text", rows[r].label});
        tk({"ttk::entry", entry, "-textvariable", FormState::var_name(rows[r].field)});
        tk({"grid", label, "-row", r, "-column", 0, "-sticky", "w", "-padx", tcl::list({0, 6}), "-pady", 2});
        tk({"grid", entry, "-row", r, "-column", 1, "-sticky", "ew", "-pady", 2});
    }

    const std::string help = panel + ".help";
    tk({"ttk::label", help, "-text", "Esempio: pattern='[^0-9]' e sostituzione='' per tenere solo i numeri",
        "-wraplength", 410, "-justify", "left"});
    tk({"pack", help, "-anchor", "w", "-padx", 8, "-pady", tcl::list({0, 8})});
}

}  // namespace brelvo
