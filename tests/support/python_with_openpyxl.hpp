#pragma once
// The Python interpreter the tests that read a result back with openpyxl
// run: Debian's first, where python3-openpyxl installs it.

#include <cstdlib>
#include <string>

namespace brelvo::testing {

/// A Python interpreter that has openpyxl, or "" when there is none.
inline const std::string& python_with_openpyxl() {
    static const std::string found = [] {
        for (const char* candidate : {"/usr/bin/python3", "python3"}) {
            const std::string cmd = std::string(candidate) + " -c 'import openpyxl' >/dev/null 2>&1";
            if (std::system(cmd.c_str()) == 0) return std::string(candidate);
        }
        return std::string();
    }();
    return found;
}

}  // namespace brelvo::testing
