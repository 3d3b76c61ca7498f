#include "shell/busy_cursor.hpp"

#include "shell/tcl_call.hpp"
#include "workbook/failure.hpp"

namespace brelvo {

BusyCursor::BusyCursor(Tcl_Interp* interp) : interp_(interp) {
    // A cursor is only cosmetic: if the window cannot show it, work goes on.
    try {
        previous_ = tcl::call_text(interp_, {".", "cget", "-cursor"});
        tcl::call(interp_, {".", "configure", "-cursor", "watch"});
        active_ = true;
        tcl::call(interp_, {"update", "idletasks"});
    } catch (const Failure&) {
    }
}

BusyCursor::~BusyCursor() {
    if (!active_) return;
    try {
        tcl::call(interp_, {".", "configure", "-cursor", previous_});
    } catch (const Failure&) {
    }
}

}  // namespace brelvo
