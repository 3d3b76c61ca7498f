#pragma once
// The program's icon on its own windows.

#include <tcl.h>

namespace brelvo {

/// Gives the main window "." and every toplevel created after it the
/// program's icon, the same drawing the desktop menu shows. The icon's PNG
/// renderings are built into the program; Tk turns them into photo images
/// that `wm iconphoto . -default` hands to the window manager, largest first,
/// and deletes them again (the window manager keeps its own copy).
/// Returns false, with the window manager's default icon left in place, when
/// Tk refuses the images: a missing icon is no reason to stop the program.
/// Needs Tk initialised on `interp`.
bool set_app_icon(Tcl_Interp* interp);

}  // namespace brelvo
