#pragma once
// The visual theme chosen at start-up.

#include <tcl.h>

namespace brelvo {

/// Switches the themed widgets to "clam" when `ttk::style theme names`
/// offers it. Any failure on the way is swallowed: the default theme stays.
void use_clam_theme(Tcl_Interp* interp) noexcept;

}  // namespace brelvo
