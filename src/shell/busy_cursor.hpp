#pragma once
// The watch cursor on the main window while a handler works; the previous
// cursor comes back when the guard goes out of scope, on every path.

#include <tcl.h>

#include <string>

namespace brelvo {

class BusyCursor {
public:
    /// Shows the watch cursor and lets the toolkit draw it at once.
    explicit BusyCursor(Tcl_Interp* interp);
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    Tcl_Interp* interp_;
    std::string previous_;
    bool active_ = false;
};

}  // namespace brelvo
