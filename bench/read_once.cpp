// One browse of a workbook in a fresh process, as the window does it when a
// file is chosen: list its sheets and read the first one through one opening
// of the file (browse_workbook). Run under /usr/bin/time, it gives the cold
// figure (process start, first touch of every page, peak memory) that
// timing loops inside one process hide.
//
//   brelvo_read_once FILE
//
// Prints "rows R columns C table_mb T".

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "workbook/workbook_reader.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    try {
        const std::string path = argv[1];
        std::optional<brelvo::WorkbookBrowse> browse = brelvo::browse_workbook(path);
        // A browse that fails says nothing of why: the steps apart give the
        // message, as the window does.
        if (!browse) {
            brelvo::read_sheet(path, brelvo::list_sheets(path).at(0));
            std::fprintf(stderr, "the browse failed where listing and reading did not\n");
            return 1;
        }
        if (!browse->first) {
            std::fprintf(stderr, "no sheet to read\n");
            return 1;
        }
        const brelvo::SheetTable& table = *browse->first;
        std::printf("rows %zu columns %zu table_mb %.1f\n", table.row_count(), table.column_count(),
                    static_cast<double>(table.memory_bytes()) / 1e6);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
