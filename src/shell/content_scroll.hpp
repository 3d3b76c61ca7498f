#pragma once
// The window's content lives in a canvas that scrolls when the window is too
// short for it (a 768-pixel screen holds about half of it). It scrolls as a
// user expects a window to: with the mouse wheel from anywhere over the form
// (the log keeps its own wheel), and to bring the widget that keyboard
// traversal (Tab, Shift-Tab) moves to into view.

#include <tcl.h>

#include <string>

#include "shell/tcl_call.hpp"

namespace brelvo::content_scroll {

/// Sizes the main frame to the canvas that shows it: as wide as the canvas,
/// and as tall as the canvas or as its content needs, whichever is more. The
/// scroll bar shows only when the content is taller than the window.
void fit(Tcl_Interp* interp);

/// Scrolls the content by `steps` wheel steps, downwards when positive.
/// Nothing moves when the content fits the window.
void scroll(Tcl_Interp* interp, int steps);

/// Wheel steps of one Windows <MouseWheel> event of `delta` (multiples of
/// 120 a notch; a high-resolution wheel sends smaller ones, which still move).
int wheel_steps(int delta);

/// Scrolls the least that shows `widget` (a descendant of the main frame)
/// wholly, or its top where it is taller than the window.
void show(Tcl_Interp* interp, const std::string& widget);

/// Creates the commands the bindings call (`{ns}::fit_content`,
/// `{ns}::scroll_content`, `{ns}::scroll_content_wheel`,
/// `{ns}::show_in_content`) in `commands`, and refits the content whenever
/// the canvas or the main frame changes size.
void install(Tcl_Interp* interp, tcl::CommandRegistry& commands, const std::string& ns);

/// Gives every widget inside the main frame the wheel and focus bindings of
/// `install`'s commands; the log text only the focus binding, since it
/// scrolls itself. Call once the whole content is built.
void bind_widgets(Tcl_Interp* interp, const std::string& ns);

}  // namespace brelvo::content_scroll
