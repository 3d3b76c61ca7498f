// Entry point of the tests that drive the real window. Tcl is told where it
// runs once; each test then creates its own interpreter with Tk (see
// ui_fixture.hpp), so no test sees another test's window or fields.

#include <gtest/gtest.h>
#include <tcl.h>

int main(int argc, char** argv) {
    Tcl_FindExecutable(argv[0]);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    Tcl_Finalize();
    return result;
}
