// libFuzzer entry point; what one input does is in drivers/xlsx_parts_input.hpp.

#include <cstddef>
#include <cstdint>

#include "drivers/xlsx_parts_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brelvo::fuzz::run_xlsx_parts_input(data, size);
    return 0;
}
