// libFuzzer entry point; what one input does is in drivers/keys_input.hpp.

#include <cstddef>
#include <cstdint>

#include "drivers/keys_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brelvo::fuzz::run_keys_input(data, size);
    return 0;
}
