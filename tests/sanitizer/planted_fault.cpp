// A program with one deliberate fault per mode, built only in the sanitizer
// build: the test suite runs it to prove that each kind of report really
// fails a run (sanitizers on, leak checking on, the suppressions not hiding
// the program's own code, also when Tcl calls into it).

#include <tcl.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void* volatile g_sink = nullptr;

// Leaks from inside a Tcl command, the way every window handler is called:
// the leak's stack holds frames of the Tcl library above this code.
int leaking_command(ClientData, Tcl_Interp*, int, Tcl_Obj* const*) {
    g_sink = new std::string(200, 'x');
    g_sink = nullptr;
    return TCL_OK;
}

int leak_inside_tcl(const char* argv0) {
    Tcl_FindExecutable(argv0);
    Tcl_Interp* interp = Tcl_CreateInterp();
    Tcl_CreateObjCommand(interp, "leak", leaking_command, nullptr, nullptr);
    Tcl_Obj* word = Tcl_NewStringObj("leak", -1);
    Tcl_IncrRefCount(word);
    const int rc = Tcl_EvalObjv(interp, 1, &word, 0);
    Tcl_DecrRefCount(word);
    Tcl_DeleteInterp(interp);
    Tcl_Finalize();
    return rc == TCL_OK ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "leak") {
        g_sink = std::malloc(64);
        g_sink = nullptr;
        return 0;
    }
    if (mode == "tcl-leak") return leak_inside_tcl(argv[0]);
    if (mode == "overflow") {
        char* buffer = static_cast<char*>(std::malloc(8));
        std::memset(buffer, 'a', 8 + static_cast<std::size_t>(argc));  // one byte past the end
        g_sink = buffer;
        std::free(buffer);
        return 0;
    }
    if (mode == "ub") {
        int x = INT_MAX - 1;
        x += argc;  // signed overflow with argc == 2
        std::printf("%d\n", x);
        return 0;
    }
    std::fprintf(stderr, "usage: %s leak|tcl-leak|overflow|ub\n", argv[0]);
    return 2;
}
