# Tcl/Tk for the Windows build: the static libraries that
# scripts/build-windows.sh builds into the cross prefix (FindTCL knows only
# installed, shared Tcl). Sets what FindTCL would: TCL_INCLUDE_PATH,
# TK_INCLUDE_PATH, TCL_LIBRARY and TK_LIBRARY, the latter two with the
# system libraries a static Tcl/Tk needs.
find_path(TCL_INCLUDE_PATH tcl.h REQUIRED)
set(TK_INCLUDE_PATH ${TCL_INCLUDE_PATH})
find_library(BRELVO_TCL_STATIC NAMES tcl86s tcl86 REQUIRED)
find_library(BRELVO_TK_STATIC NAMES tk86s tk86 REQUIRED)
# Tk's static library still calls Tcl through the stubs table.
find_library(BRELVO_TCL_STUB NAMES tclstub86 REQUIRED)
# tcl.h and tk.h declare their functions for a DLL unless told otherwise.
add_compile_definitions(STATIC_BUILD)
set(TCL_LIBRARY ${BRELVO_TCL_STATIC} netapi32 kernel32 user32 advapi32 userenv ws2_32)
set(TK_LIBRARY ${BRELVO_TK_STATIC} ${BRELVO_TCL_STUB} gdi32 comdlg32 imm32 comctl32 shell32 uuid ole32 oleaut32 winspool)
# Where Tk keeps the resources (cursors, default icons) a static Tk needs in
# the program's own resource script.
find_path(BRELVO_TK_RC_DIR tk_base.rc PATHS ${BRELVO_WINDOWS_PREFIX}/share/tk-rc
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
