// libFuzzer entry point; what one input does is in drivers/inflate_input.hpp.

#include <cstddef>
#include <cstdint>

#include "drivers/inflate_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brelvo::fuzz::run_inflate_input(data, size);
    return 0;
}
