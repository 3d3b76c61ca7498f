// The window's content scrolls when the window is too short for it, so that
// every section stays reachable at the minimum size.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/ui_fixture.hpp"

namespace brelvo::test {
namespace {

using App = ExcelComparatorApp;

class ContentScrollTest : public AppTest {
protected:
    int number(std::initializer_list<tcl::Arg> command) { return std::stoi(tk(command)); }
    /// Bottom edge of `widget` on the screen, relative to the window's top.
    int bottom(const char* widget) {
        return number({"winfo", "rooty", widget}) + number({"winfo", "height", widget}) - number({"winfo", "rooty", "."});
    }
    /// Gives the window this size, even beyond the screen's. The window
    /// starts maximised where the system has a maximised state (Windows), and
    /// a maximised window keeps the screen's size whatever geometry it is
    /// given: it is restored first. Windows also keeps a window within the
    /// largest size Tk allows it (the screen's, unless told otherwise). The
    /// minimum is lowered to the size as well, as the program lowers it on
    /// a screen too low for 768 pixels and a title bar.
    void resize(int width, int height) {
        if (tk({"wm", "state", "."}) == "zoomed") tk({"wm", "state", ".", "normal"});
        tk({"wm", "minsize", ".", std::min(width, 1024), std::min(height, 768)});
        tk({"wm", "maxsize", ".", width, height});
        tk({"wm", "geometry", ".", std::to_string(width) + "x" + std::to_string(height)});
        tk({"update"});
    }
};

// The sizes a maximised window gets on low screens: 1024x768 itself, what
// openbox leaves below its title bar on 1024x768 and 1366x768 screens, and
// the least the window allows there (see small_screen_test.sh).
TEST_F(ContentScrollTest, AShortWindowScrollsToTheActionBarLogAndStatus) {
    for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{1024, 749}, std::pair{1366, 749},
                                        std::pair{1024, 668}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        resize(width, height);
        tk({App::content_canvas, "yview", "moveto", 0});
        tk({"update"});
        const int window = number({"winfo", "height", "."});
        ASSERT_EQ(window, height);
        ASSERT_GT(number({"winfo", "reqheight", App::main_frame}), window) << "content fits: nothing to scroll";
        EXPECT_EQ(tk({"winfo", "ismapped", App::content_scrollbar}), "1");
        // Every section gets the height it asks for, the log its 16 lines.
        EXPECT_GE(number({"winfo", "height", App::main_frame}), number({"winfo", "reqheight", App::main_frame}));
        EXPECT_GT(bottom(App::status_label), window);

        tk({App::content_canvas, "yview", "moveto", 1});
        tk({"update"});
        // The whole status line is in view, with the frame's margin below it.
        EXPECT_LE(bottom(App::status_label), window - 14);
        EXPECT_GE(number({"winfo", "rooty", App::actions_section}), number({"winfo", "rooty", "."}));
        EXPECT_EQ(tk({"winfo", "ismapped", App::log_text}), "1");
    }
}

TEST_F(ContentScrollTest, ATallEnoughWindowShowsEverythingWithoutAScrollBar) {
    tk({"update"});
    const int needed = number({"winfo", "reqheight", App::main_frame});
    resize(1024, needed + 200);
    EXPECT_EQ(tk({"winfo", "ismapped", App::content_scrollbar}), "0");
    // The log takes the extra height; the status line sits at the bottom edge.
    EXPECT_EQ(number({"winfo", "height", App::main_frame}), needed + 200);
    EXPECT_GT(number({"winfo", "height", App::log_frame}), number({"winfo", "reqheight", App::log_frame}));
    EXPECT_EQ(bottom(App::status_label), needed + 200 - 14);  // the frame's inner margin below it
    EXPECT_EQ(number({"winfo", "width", App::main_frame}), number({"winfo", "width", "."}));
}

// The wheel scrolls the content from anywhere over the form, in both
// directions, with the X11 buttons and with Windows' wheel event; over a
// drop-down it scrolls too, and never changes the drop-down's value (for a
// sheet that would read another sheet unasked).
TEST_F(ContentScrollTest, TheWheelOverTheFormScrollsTheContent) {
    resize(1024, 768);
    tk({App::sheet1_combo, "configure", "-values", tcl::list({"Uno", "Due", "Tre"})});
    app().set_text(field::sheet1_name, "Uno");
    const std::string log_before = log_contents();
    auto view_top = [this] { return std::stod(tk_list({App::content_canvas, "yview"}).at(0)); };
    struct Case {
        std::string widget;
        std::vector<tcl::Arg> down, up;  // event generate arguments after the widget
    };
    const std::vector<Case> cases{
        {".main.subtitle", {"<Button-5>"}, {"<Button-4>"}},
        {App::sheet1_combo, {"<Button-5>"}, {"<Button-4>"}},
        {".main.files.path1", {"<MouseWheel>", "-delta", -120}, {"<MouseWheel>", "-delta", 120}},
        {App::sheet1_combo, {"<MouseWheel>", "-delta", -120}, {"<MouseWheel>", "-delta", 120}},
        {App::main_frame, {"<Button-5>"}, {"<Button-4>"}},
        {App::options_section, {"<MouseWheel>", "-delta", -30}, {"<MouseWheel>", "-delta", 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget + " " + tcl::to_utf8(c.down[0].obj()));
        tk({App::content_canvas, "yview", "moveto", 0});
        tk({"update"});
        auto generate = [&](const std::vector<tcl::Arg>& event) {
            std::vector<tcl::Obj> command{tcl::to_obj("event"), tcl::to_obj("generate"), tcl::to_obj(c.widget)};
            for (const tcl::Arg& a : event) command.push_back(a.obj());
            tcl::call(interp(), command);
            tk({"update"});
        };
        generate(c.down);
        const double scrolled = view_top();
        EXPECT_GT(scrolled, 0.0);
        generate(c.down);
        EXPECT_GT(view_top(), scrolled);
        generate(c.up);
        generate(c.up);
        EXPECT_EQ(view_top(), 0.0);
    }
    EXPECT_EQ(app().get_text(field::sheet1_name), "Uno");
    EXPECT_EQ(log_contents(), log_before);  // no sheet was read
}

// The log scrolls itself under the wheel; the content stays where it is.
TEST_F(ContentScrollTest, TheWheelOverTheLogScrollsTheLogAlone) {
    resize(1024, 768);
    for (int i = 0; i < 200; ++i) app().log("riga " + std::to_string(i));
    tk({App::content_canvas, "yview", "moveto", 1});
    tk({"update"});
    const std::string content_view = tk({App::content_canvas, "yview"});
    const std::string log_view = tk({App::log_text, "yview"});
    tk({"event", "generate", App::log_text, "<MouseWheel>", "-delta", 120});
    tk({"event", "generate", App::log_text, "<Button-4>"});
    tk({"update"});
    EXPECT_EQ(tk({App::content_canvas, "yview"}), content_view);
    EXPECT_NE(tk({App::log_text, "yview"}), log_view);
}

// Where everything fits, the wheel moves nothing.
TEST_F(ContentScrollTest, TheWheelMovesNothingWhenTheContentFits) {
    tk({"update"});
    resize(1024, std::stoi(tk({"winfo", "reqheight", App::main_frame})) + 50);
    for (const char* event : {"<Button-5>", "<Button-4>", "<Button-5>"}) {
        tk({"event", "generate", ".main.subtitle", event});
        tk({"update"});
        EXPECT_EQ(tk_list({App::content_canvas, "yview"}).at(0), "0.0") << event;
    }
}

// Moving with Tab to a widget outside the visible part brings it into view,
// downwards and back upwards with Shift-Tab; a widget already in view
// leaves the view where it is.
TEST_F(ContentScrollTest, TabTraversalScrollsTheFocusedWidgetIntoView) {
    resize(1024, 768);
    const int window_top = number({"winfo", "rooty", "."});
    const int window = number({"winfo", "height", "."});
    auto in_view = [&](const std::string& widget) {
        const int top = number({"winfo", "rooty", widget}) - window_top;
        return top >= 0 && top + number({"winfo", "height", widget}) <= window;
    };
    const std::string run = std::string(App::actions_section) + ".run";
    const std::string first_path = ".main.files.path1";
    ASSERT_FALSE(in_view(run));
    // Other UI tests run beside this one on the same display and take the X
    // focus in turn. A generated key event only reaches the window that holds
    // the display's focus, so the traversal is taken the way Tk's own <Tab>
    // and <Shift-Tab> bindings take it, and the focus asked for is the one
    // Tk records for this window.
    auto focused_here = [&] { return tk({"focus", "-lastfor", "."}); };
    auto tab_from = [&](const std::string& widget, const char* next_or_prev) {
        tk({"tk::TabToWindow", tk({next_or_prev, widget})});
        tk({"update"});
    };
    tk({"focus", ".main.output.path"});  // the output path entry, above the action bar
    tk({"update"});
    // Tab from the output section's last widget reaches "Avvia", below the fold.
    std::string focused = focused_here();
    for (int i = 0; i < 10 && focused != run; ++i) {
        tab_from(focused, "tk_focusNext");
        focused = focused_here();
    }
    ASSERT_EQ(focused, run);
    EXPECT_TRUE(in_view(run));
    const std::string view = tk({App::content_canvas, "yview"});
    tab_from(run, "tk_focusNext");  // "Anteprima...", beside it: no move
    EXPECT_EQ(tk({App::content_canvas, "yview"}), view);

    // Back to the top: Shift-Tab from the first path entry's next widget.
    tk({"focus", ".main.files.browse1"});
    tk({"update"});
    ASSERT_FALSE(in_view(first_path));
    tab_from(".main.files.browse1", "tk_focusPrev");
    ASSERT_EQ(focused_here(), first_path);
    EXPECT_TRUE(in_view(first_path));
}

}  // namespace
}  // namespace brelvo::test
