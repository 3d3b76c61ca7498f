#include "shell/app.hpp"

#include <algorithm>
#include <vector>

#include "shell/content_scroll.hpp"
#include "shell/credits.hpp"
#include "shell/shell_messages.hpp"
#include "workbook/failure.hpp"

namespace brelvo {
namespace {

constexpr const char* kSubtitle =
    "Confronta due file Excel, normalizza i valori delle colonne selezionate e genera un nuovo file Excel filtrato.";

/// "Segoe UI" where installed; otherwise a sans-serif family that is, so the
/// heading keeps its size and weight on every desktop.
std::string heading_family(Tcl_Interp* interp) {
    const auto families = tcl::list_elements(interp, tcl::call(interp, {"font", "families"}).get());
    for (const char* wanted : {"Segoe UI", "DejaVu Sans", "Liberation Sans", "Helvetica"}) {
        if (std::find(families.begin(), families.end(), wanted) != families.end()) return wanted;
    }
    // The family of the toolkit's default font always exists.
    return tcl::call_text(interp, {"font", "actual", "TkDefaultFont", "-family"});
}

struct Size {
    int width, height;
};

/// 1024 x 768, or less where the screen is smaller than that plus the room
/// a title bar and a panel or task bar take (kScreenReserve). A window
/// manager keeps a maximised window at least as large as its minimum, so a
/// 768-pixel minimum on a 768-pixel screen would push the bottom of the
/// window, the status line, below the screen's edge; the content scrolls, so
/// a lower window loses nothing.
Size minimum_window_size(Tcl_Interp* interp) {
    constexpr int kWidth = 1024, kHeight = 768, kScreenReserve = 100;
    auto number = [interp](const char* what) { return std::stoi(tcl::call_text(interp, {"winfo", what, "."})); };
    return {std::min(kWidth, number("screenwidth")), std::min(kHeight, number("screenheight") - kScreenReserve)};
}

/// The toolkit's own texts from Tk's Italian catalogue, like every other text
/// of the window: on Linux its file dialogs ("Nome del file:", "Apri",
/// "Annulla"), the question before a file is overwritten and the buttons of
/// its message boxes. On Windows the system's dialogs are shown, in the
/// system's language, whatever Tk's catalogue says.
void use_italian_toolkit_texts(Tcl_Interp* interp) {
    try {
        // Setting the locale loads the catalogues of every package that has
        // registered some, Tk's among them.
        tcl::call(interp, {"::msgcat::mclocale", "it"});
    } catch (const Failure&) {
        // Without the msgcat package Tk keeps its English texts.
    }
}

}  // namespace

ExcelComparatorApp::ExcelComparatorApp(Tcl_Interp* root_interp, Dialogs& dialogs)
    : root(root_interp), dialogs_(dialogs), form_(root_interp), commands_(root_interp) {
    _set_window();
    use_italian_toolkit_texts(root);
    form_.create_fields();  // before any widget, so each widget binds to an existing field
    _register_commands();
    _build_ui();
}

ExcelComparatorApp::~ExcelComparatorApp() = default;

void ExcelComparatorApp::_set_window() {
    tk({"wm", "title", ".", APP_NAME});
    tk({"wm", "geometry", ".", "1024x768"});
    const Size least = minimum_window_size(root);
    tk({"wm", "minsize", ".", least.width, least.height});
    const std::string system = tcl::call_text(root, {"tk", "windowingsystem"});
    if (system == "x11") {
        tk({"wm", "attributes", ".", "-zoomed", 1});
    } else {
        tk({"wm", "state", ".", "zoomed"});
    }
}

void ExcelComparatorApp::_register_commands() {
    const std::string ns(command_ns);
    auto file_number = [this](std::span<Tcl_Obj* const> args) {
        int n = 0;
        if (args.size() != 1 || Tcl_GetIntFromObj(nullptr, args[0], &n) != TCL_OK || (n != 1 && n != 2))
            throw Failure("file number expected (1 or 2)");
        return n;
    };
    commands_.add(ns + "::select_file", [this, file_number](auto args) { select_file(file_number(args)); });
    commands_.add(ns + "::load_sheet", [this, file_number](auto args) { load_sheet(file_number(args)); });
    commands_.add(ns + "::select_output_file", [this](auto) { select_output_file(); });
    commands_.add(ns + "::run_comparison", [this](auto) { run_comparison(); });
    commands_.add(ns + "::preview_transformed_values", [this](auto) { preview_transformed_values(); });
    commands_.add(ns + "::reset_form", [this](auto) { reset_form(); });
    commands_.add(ns + "::show_credits", [this](auto) { show_credits(); });
}

tcl::Obj ExcelComparatorApp::handler_command(std::string_view name) const {
    return tcl::list({std::string(command_ns) + "::" + std::string(name)});
}

tcl::Obj ExcelComparatorApp::handler_command(std::string_view name, int file_num) const {
    return tcl::list({std::string(command_ns) + "::" + std::string(name), file_num});
}

void ExcelComparatorApp::_build_ui() {
    // The sections together are taller than a 768-pixel screen: the main
    // frame is shown in a canvas that scrolls when the window is too short,
    // so that the action bar, the log and the status line stay reachable.
    tk({"canvas", content_canvas, "-highlightthickness", 0, "-borderwidth", 0, "-yscrollcommand",
        tcl::list({content_scrollbar, "set"})});
    tk({"ttk::scrollbar", content_scrollbar, "-orient", "vertical", "-command", tcl::list({content_canvas, "yview"})});
    tk({"pack", content_canvas, "-side", "left", "-fill", "both", "-expand", 1});
    tk({"ttk::frame", main_frame, "-padding", 14});
    tk({content_canvas, "create", "window", 0, 0, "-window", main_frame, "-anchor", "nw", "-tags", "content"});
    // The canvas takes the theme's background, so no strip of another colour
    // shows around the frame.
    const std::string background = tcl::call_text(root, {"ttk::style", "lookup", "TFrame", "-background"});
    if (!background.empty()) tk({content_canvas, "configure", "-background", background});
    content_scroll::install(root, commands_, std::string(command_ns));

    tk({"ttk::label", heading_label, "-text", APP_NAME, "-font", tcl::list({heading_family(root), 18, "bold"})});
    tk({"pack", heading_label, "-anchor", "w", "-pady", tcl::list({0, 10})});

    tk({"ttk::label", subtitle_label, "-text", kSubtitle, "-wraplength", 900, "-justify", "left"});
    tk({"pack", subtitle_label, "-anchor", "w", "-pady", tcl::list({0, 14})});

    _build_file_section(main_frame);
    _build_options_section(main_frame);
    _build_output_section(main_frame);
    _build_actions_section(main_frame);

    // The status line is packed from the bottom before the log, so that on a
    // short screen the log gives up height and the status stays visible; on
    // screen the order is unchanged, the log above the status line.
    tk({"ttk::label", status_label, "-textvariable", FormState::var_name(field::status_var), "-relief", "sunken",
        "-anchor", "w"});
    tk({"pack", status_label, "-side", "bottom", "-fill", "x", "-pady", tcl::list({10, 0})});

    tk({"ttk::labelframe", log_frame, "-text", "Log e anteprima"});
    tk({"pack", log_frame, "-fill", "both", "-expand", 1, "-pady", tcl::list({10, 0})});
    tk({"text", log_text, "-height", 16, "-wrap", "word"});
    tk({"pack", log_text, "-fill", "both", "-expand", 1, "-padx", 10, "-pady", 10});
    // The first line is written directly, so the status keeps its initial text.
    tk({log_text, "insert", "end", std::string(kAppReadyLog) + "\n"});
    tk({log_text, "configure", "-state", "disabled"});

    content_scroll::bind_widgets(root, std::string(command_ns));
}

void ExcelComparatorApp::_build_actions_section(const std::string& parent) {
    const std::string bar = parent + ".actions";
    tk({"ttk::frame", bar});
    tk({"pack", bar, "-fill", "x"});
    struct Button {
        const char* name;
        const char* text;
        const char* handler;
        int space_right;
    };
    const Button buttons[] = {{"run", "Avvia", "run_comparison", 8},
                              {"preview", "Anteprima chiavi elaborate", "preview_transformed_values", 8},
                              {"reset", "Reset", "reset_form", 8},
                              {"credits", "Crediti", "show_credits", 0}};
    for (const Button& b : buttons) {
        const std::string path = bar + "." + b.name;
        tk({"ttk::button", path, "-text", b.text, "-command", handler_command(b.handler)});
        tk({"pack", path, "-side", "left", "-padx", tcl::list({0, b.space_right})});
    }
}

void ExcelComparatorApp::log(std::string_view message) {
    const std::string text(message);
    tk({log_text, "configure", "-state", "normal"});
    tk({log_text, "insert", "end", text + "\n"});
    tk({log_text, "see", "end"});
    tk({log_text, "configure", "-state", "disabled"});
    set_text(field::status_var, text);
    tk({"update", "idletasks"});
}

void ExcelComparatorApp::reset_form() {
    _clear_table(1);
    _clear_table(2);
    // Every field back to the initial value it is declared with; the status
    // line too, but for the log entry below, which writes it.
    for (TextField f : field::all_text)
        if (f.name != field::status_var.name) set_text(f, f.initial);
    for (BoolField f : field::all_bool) set_bool(f, f.initial);
    for (const char* combo : {sheet1_combo, sheet2_combo, column1_combo, column2_combo})
        tk({combo, "configure", "-values", tcl::text_list({})});
    for (int n : {1, 2}) _offer_further_key_columns(n, {});
    log(kFormResetLog);
}

void ExcelComparatorApp::show_credits() {
    dialogs_.message_box(BoxKind::Info, "Credits", credits::text(APP_NAME));
}

const SheetTable* ExcelComparatorApp::table(int file_num) const {
    const auto& slot = file_num == 1 ? df1 : df2;
    return slot ? &*slot : nullptr;
}

void ExcelComparatorApp::_clear_table(int file_num) {
    (file_num == 1 ? df1 : df2).reset();
    (file_num == 1 ? df1_source_path : df2_source_path).clear();
}

void ExcelComparatorApp::_store_table(int file_num, SheetTable table, std::string source_path) {
    (file_num == 1 ? df1 : df2) = std::move(table);
    (file_num == 1 ? df1_source_path : df2_source_path) = std::move(source_path);
}

void ExcelComparatorApp::_show_error(const std::string& text) { dialogs_.message_box(BoxKind::Error, APP_NAME, text); }

}  // namespace brelvo
