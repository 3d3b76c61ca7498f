// The output section: what the generated workbook holds and where it goes.

#include <optional>
#include <vector>

#include "panels/output_messages.hpp"
#include "shell/app.hpp"

namespace brelvo {

void ExcelComparatorApp::_build_output_section(const std::string& parent) {
    const std::string frame = parent + ".output";
    tk({"ttk::labelframe", frame, "-text", "Output"});
    tk({"pack", frame, "-fill", "x", "-pady", tcl::list({0, 10})});
    tk({"grid", "columnconfigure", frame, 1, "-weight", 1});

    auto label = [&](const char* name, const char* text, int row) {
        const std::string path = frame + "." + name;
        tk({"ttk::label", path, "-text", text});
        tk({"grid", path, "-row", row, "-column", 0, "-sticky", "w", "-padx", 8, "-pady", 8});
    };

    label("content_label", "Contenuto del file generato:", 0);
    const std::string mode_var = FormState::var_name(field::output_mode);
    struct Choice {
        const char* name;
        const char* text;
        const char* value;
    };
    const Choice choices[] = {{"matched1", "Righe del File 1 che soddisfano il filtro", "matched_file1"},
                              {"matched2", "Righe del File 2 che soddisfano il filtro", "matched_file2"},
                              {"joined", "Join completo tra File 1 e File 2", "joined"},
                              {"differences", "Report differenze tra File 1 e File 2", "differences"}};
    for (int row = 0; row < 4; ++row) {
        const std::string radio = frame + "." + choices[row].name;
        tk({"ttk::radiobutton", radio, "-text", choices[row].text, "-variable", mode_var, "-value",
            choices[row].value});
        tk({"grid", radio, "-row", row, "-column", 1, "-sticky", "w", "-padx", 8});
    }

    label("join_label", "Tipo di join (solo se output = Join completo):", 4);
    const std::string join = frame + ".join";
    tk({"ttk::combobox", join, "-textvariable", FormState::var_name(field::join_mode), "-width", 12, "-state",
        "readonly", "-values", tcl::list({"left", "right", "inner", "outer"})});
    tk({"grid", join, "-row", 4, "-column", 1, "-sticky", "w", "-padx", 8, "-pady", 8});

    label("path_label", "File Excel di destinazione", 5);
    const std::string entry = frame + ".path";
    tk({"ttk::entry", entry, "-textvariable", FormState::var_name(field::output_path), "-width", 75});
    tk({"grid", entry, "-row", 5, "-column", 1, "-sticky", "ew", "-padx", 8, "-pady", 8});
    const std::string save = frame + ".save";
    tk({"ttk::button", save, "-text", "Salva come...", "-command", handler_command("select_output_file")});
    tk({"grid", save, "-row", 5, "-column", 2, "-padx", 8, "-pady", 8});
}

void ExcelComparatorApp::select_output_file() {
    try {
        const std::vector<FileFilter> filters{{"Excel files", {"*.xlsx"}}};
        const std::optional<std::string> path =
            dialogs_.save_file("Salva file Excel di output", filters, ".xlsx", "brelvo_excel_comparator_output.xlsx");
        if (!path) return;  // cancelled: a chosen or typed path stays as it is
        set_text(field::output_path, *path);
        log(output_path_set_log(*path));
    } catch (const std::exception& e) {
        // Only the toolkit can fail here (the dialog could not open); the
        // window must stay usable and the user must learn why nothing happened.
        _show_error(output_choice_failure_box(e.what()));
        log(output_choice_failure_log(e.what()));
    }
}

}  // namespace brelvo
