// libFuzzer entry point for whole .xlsx packages read from memory; seeded
// with the corpus workbooks. What one input does is in
// drivers/xlsx_package_input.hpp.

#include <cstddef>
#include <cstdint>

#include "drivers/xlsx_package_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brelvo::fuzz::run_xlsx_package_input(data, size);
    return 0;
}
