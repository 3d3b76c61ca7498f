// libFuzzer entry point for workbooks read as files, as the program reads a
// browsed file; seeded with .xls workbooks it explores the .xls path (format
// detection, the compound-file check and the .xls reader), workbook streams
// with no compound file around them, and Excel 2.1-4.0 worksheets and
// workbooks. What one input does is in drivers/workbook_file_input.hpp.

#include <cstddef>
#include <cstdint>

#include "drivers/workbook_file_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brelvo::fuzz::run_workbook_file_input(data, size);
    return 0;
}
