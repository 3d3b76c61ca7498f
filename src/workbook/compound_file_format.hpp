#pragma once
// Constants and little-endian field readers of the OLE2 compound file format,
// shared by the format probe and the .xls stream reader.

#include <cstdint>

namespace brelvo::ole2 {

/// Sector number that ends a chain in the allocation table.
inline constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
/// Largest sector number that names a real sector.
inline constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;

inline std::uint32_t u32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace brelvo::ole2
