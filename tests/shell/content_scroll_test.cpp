// The window's content scrolls when the window is too short for it, so that
// every section stays reachable at the minimum size.

#include <gtest/gtest.h>

#include <string>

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
    /// largest size Tk allows it (the screen's, unless told otherwise).
    void resize(int width, int height) {
        if (tk({"wm", "state", "."}) == "zoomed") tk({"wm", "state", ".", "normal"});
        tk({"wm", "maxsize", ".", width, height});
        tk({"wm", "geometry", ".", std::to_string(width) + "x" + std::to_string(height)});
        tk({"update"});
    }
};

TEST_F(ContentScrollTest, AShortWindowScrollsToTheActionBarLogAndStatus) {
    resize(1024, 768);
    const int window = number({"winfo", "height", "."});
    ASSERT_GT(number({"winfo", "reqheight", App::main_frame}), window) << "content fits: nothing to scroll";
    EXPECT_EQ(tk({"winfo", "ismapped", App::content_scrollbar}), "1");
    // Every section gets the height it asks for, the log its 16 lines.
    EXPECT_GE(number({"winfo", "height", App::main_frame}), number({"winfo", "reqheight", App::main_frame}));
    EXPECT_GT(bottom(App::status_label), window);

    tk({App::content_canvas, "yview", "moveto", 1});
    tk({"update"});
    EXPECT_LE(bottom(App::status_label), window);
    EXPECT_GE(number({"winfo", "rooty", App::actions_section}), number({"winfo", "rooty", "."}));
    EXPECT_EQ(tk({"winfo", "ismapped", App::log_text}), "1");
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

}  // namespace
}  // namespace brelvo::test
