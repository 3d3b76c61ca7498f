#include "shell/theme.hpp"

#include <algorithm>

#include "shell/tcl_call.hpp"

namespace brelvo {

void use_clam_theme(Tcl_Interp* interp) noexcept {
    try {
        const auto names = tcl::list_elements(interp, tcl::call(interp, {"ttk::style", "theme", "names"}).get());
        if (std::find(names.begin(), names.end(), "clam") != names.end())
            tcl::call(interp, {"ttk::style", "theme", "use", "clam"});
    } catch (...) {
        // A theme is cosmetic: the toolkit's default serves as well.
    }
}

}  // namespace brelvo
