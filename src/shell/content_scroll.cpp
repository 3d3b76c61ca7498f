#include "shell/content_scroll.hpp"

#include <algorithm>
#include <vector>

#include "shell/app.hpp"
#include "workbook/failure.hpp"

namespace brelvo::content_scroll {
namespace {

const char* const kCanvas = ExcelComparatorApp::content_canvas;
const char* const kFrame = ExcelComparatorApp::main_frame;

/// Bind tags put in front of each widget's own, so that they act before the
/// widget's class: over a drop-down the wheel scrolls the window instead of
/// changing the value (and, for a sheet, reading another sheet) unseen.
constexpr const char* kWheelTag = "BrelvoContentWheel";
constexpr const char* kFocusTag = "BrelvoContentFocus";

/// Wheel steps per notch, and pixels per step: about three lines of text.
constexpr int kStepsPerNotch = 3;
constexpr int kWheelDeltaPerNotch = 120;
/// Room left above or below a widget scrolled into view.
constexpr int kShowMargin = 8;

int number(Tcl_Interp* interp, std::initializer_list<tcl::Arg> command) {
    return std::stoi(tcl::call_text(interp, command));
}

int int_argument(std::span<Tcl_Obj* const> args) {
    int value = 0;
    if (args.size() != 1 || Tcl_GetIntFromObj(nullptr, args[0], &value) != TCL_OK)
        throw Failure("one whole number expected");
    return value;
}

/// `widget` and every widget inside it, depth first.
void collect(Tcl_Interp* interp, const std::string& widget, std::vector<std::string>& out) {
    out.push_back(widget);
    for (const std::string& child : tcl::list_elements(interp, tcl::call(interp, {"winfo", "children", widget}).get()))
        collect(interp, child, out);
}

void add_tag_first(Tcl_Interp* interp, const std::string& widget, const char* tag) {
    std::vector<tcl::Obj> tags;
    tags.push_back(tcl::to_obj(tag));
    for (const std::string& t : tcl::list_elements(interp, tcl::call(interp, {"bindtags", widget}).get()))
        tags.push_back(tcl::to_obj(t));
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    for (const tcl::Obj& t : tags) Tcl_ListObjAppendElement(nullptr, list, t.get());
    tcl::call(interp, {"bindtags", widget, tcl::Obj(list)});
}

}  // namespace

void fit(Tcl_Interp* interp) {
    const char* bar = ExcelComparatorApp::content_scrollbar;
    const int width = number(interp, {"winfo", "width", kCanvas});
    const int visible = number(interp, {"winfo", "height", kCanvas});
    const int needed = number(interp, {"winfo", "reqheight", kFrame});
    const int height = std::max(visible, needed);
    tcl::call(interp, {kCanvas, "itemconfigure", "content", "-width", width, "-height", height});
    tcl::call(interp, {kCanvas, "configure", "-scrollregion", tcl::list({0, 0, width, height})});
    const bool shown = tcl::call_text(interp, {"winfo", "ismapped", bar}) == "1";
    if (needed > visible && !shown) {
        tcl::call(interp, {"pack", bar, "-side", "right", "-fill", "y", "-before", kCanvas});
    } else if (needed <= visible && shown) {
        tcl::call(interp, {"pack", "forget", bar});
        tcl::call(interp, {kCanvas, "yview", "moveto", 0});
    }
}

void scroll(Tcl_Interp* interp, int steps) {
    if (steps == 0) return;
    // The scroll region is the window's own height when everything fits, and
    // the canvas keeps its view inside the region: nothing then moves.
    tcl::call(interp, {kCanvas, "yview", "scroll", steps, "units"});
}

int wheel_steps(int delta) {
    if (delta == 0) return 0;
    const int steps = -delta * kStepsPerNotch / kWheelDeltaPerNotch;
    if (steps != 0) return steps;
    return delta > 0 ? -1 : 1;
}

void show(Tcl_Interp* interp, const std::string& widget) {
    const int total = number(interp, {"winfo", "height", kFrame});
    const int visible = number(interp, {"winfo", "height", kCanvas});
    if (total <= visible || visible <= 1) return;
    const int content_top = number(interp, {"winfo", "rooty", kFrame});
    const int offset = number(interp, {"winfo", "rooty", kCanvas}) - content_top;  // pixels scrolled away
    const int top = number(interp, {"winfo", "rooty", widget}) - content_top;
    const int bottom = top + number(interp, {"winfo", "height", widget});
    int wanted = offset;
    if (top < offset || bottom - top > visible) {
        wanted = top - kShowMargin;
    } else if (bottom > offset + visible) {
        wanted = bottom - visible + kShowMargin;
    }
    wanted = std::clamp(wanted, 0, total - visible);
    if (wanted == offset) return;
    tcl::call(interp, {kCanvas, "yview", "moveto", tcl::Obj(Tcl_NewDoubleObj(static_cast<double>(wanted) / total))});
}

void install(Tcl_Interp* interp, tcl::CommandRegistry& commands, const std::string& ns) {
    commands.add(ns + "::fit_content", [interp](auto) { fit(interp); });
    commands.add(ns + "::scroll_content", [interp](auto args) { scroll(interp, int_argument(args)); });
    commands.add(ns + "::scroll_content_wheel",
                 [interp](auto args) { scroll(interp, wheel_steps(int_argument(args))); });
    commands.add(ns + "::show_in_content", [interp](std::span<Tcl_Obj* const> args) {
        if (args.size() != 1) throw Failure("widget expected");
        const std::string widget = tcl::to_utf8(args[0]);
        // A widget destroyed meanwhile, or not yet shown, has nothing to bring into view.
        if (tcl::call_text(interp, {"winfo", "ismapped", widget}) == "1") show(interp, widget);
    });
    const std::string fit_script = ns + "::fit_content";
    for (const char* widget : {kCanvas, kFrame}) tcl::call(interp, {"bind", widget, "<Configure>", fit_script});
    // A step is about a line of the interface's text.
    const int line = number(interp, {"font", "metrics", "TkDefaultFont", "-linespace"});
    tcl::call(interp, {kCanvas, "configure", "-yscrollincrement", std::max(line, 1)});
}

void bind_widgets(Tcl_Interp* interp, const std::string& ns) {
    // The scripts are fixed: the command names and Tk's own %-fields only.
    // "break" keeps the widget's class from also handling the wheel.
    const std::string scroll_cmd = ns + "::scroll_content ";
    tcl::call(interp, {"bind", kWheelTag, "<Button-4>", scroll_cmd + std::to_string(-kStepsPerNotch) + "; break"});
    tcl::call(interp, {"bind", kWheelTag, "<Button-5>", scroll_cmd + std::to_string(kStepsPerNotch) + "; break"});
    tcl::call(interp, {"bind", kWheelTag, "<MouseWheel>", ns + "::scroll_content_wheel %D; break"});
    // Keyboard traversal (Tab, Shift-Tab) announces itself on the widget it
    // reaches. A plain <FocusIn> would also fire when focus comes back to the
    // window, after a message box for instance, and pull the view away from
    // the button the user had just scrolled to and clicked.
    tcl::call(interp, {"bind", kFocusTag, "<<TraverseIn>>", ns + "::show_in_content %W"});

    std::vector<std::string> widgets{kCanvas};
    collect(interp, kFrame, widgets);
    for (const std::string& widget : widgets) {
        add_tag_first(interp, widget, kFocusTag);
        if (widget != ExcelComparatorApp::log_text) add_tag_first(interp, widget, kWheelTag);
    }
}

}  // namespace brelvo::content_scroll
