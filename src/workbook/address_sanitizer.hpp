#pragma once
// Whether this build runs under AddressSanitizer. Such a build reserves
// terabytes of address space and brings its own allocator, so an address-space
// limit cannot be applied and memory is best left to its allocator.
// GCC defines __SANITIZE_ADDRESS__; clang answers __has_feature.

#if defined(__SANITIZE_ADDRESS__)
#define BRELVO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRELVO_ADDRESS_SANITIZER 1
#endif
#endif

namespace brelvo {

#ifdef BRELVO_ADDRESS_SANITIZER
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace brelvo
