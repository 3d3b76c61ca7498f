// Offsets kept in their low bits: with 8 of them the offsets pass many
// multiples of 256, as a pool's 32-bit ones pass 4 GiB, and every offset
// and step must still read back exactly.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "workbook/table/packed_offsets.hpp"
#include "workbook/table/string_pool.hpp"

namespace brelvo {
namespace {

TEST(PackedOffsets, ReadBackExactlyPastEveryMultipleOfTheirRange) {
    PackedOffsets<std::uint8_t> packed;
    std::vector<std::uint64_t> full{0};
    std::mt19937 rng(5);
    // Steps of every size the low bits allow: none, the largest, ones that
    // land on a multiple of 256, and ones that straddle one.
    const std::uint64_t fixed[] = {0, 255, 1, 255, 0, 0, 256 - 2, 2, 128, 128};
    for (const std::uint64_t step : fixed) full.push_back(full.back() + step);
    for (int i = 0; i < 20000; ++i) full.push_back(full.back() + rng() % 256);
    for (std::size_t i = 1; i < full.size(); ++i) packed.push_back(full[i]);

    ASSERT_EQ(packed.size(), full.size());
    EXPECT_EQ(packed.max_step(), 256u - 1);
    ASSERT_GT(full.back(), std::uint64_t{1} << 20) << "thousands of multiples of 256 passed";
    for (std::size_t i = 0; i < full.size(); ++i) {
        ASSERT_EQ(packed[i], full[i]) << i;
        if (i + 1 < full.size()) {
            ASSERT_EQ(packed.step(i), full[i + 1] - full[i]) << i;
        }
    }
}

TEST(PackedOffsets, BelowTheirRangeTheyAreTheLowBitsAlone) {
    PackedOffsets<std::uint32_t> packed;
    for (std::uint64_t end : {3u, 3u, 70000u, 4000000000u}) packed.push_back(end);
    EXPECT_EQ(packed[3], 70000u);
    EXPECT_EQ(packed.step(1), 0u);
    EXPECT_EQ(packed[4], 4000000000u);
    EXPECT_EQ(packed.memory_bytes(), 5 * sizeof(std::uint32_t));
}

TEST(StringPool, TextsReadBackWithTheirLengths) {
    StringPool pool;
    const std::string long_text(100000, 'x');
    const StringPool::Id a = pool.add("prezzo"), empty = pool.add(""), b = pool.add(long_text), c = pool.add("è");
    EXPECT_EQ(pool.get(a), "prezzo");
    EXPECT_EQ(pool.get(empty), "");
    EXPECT_EQ(pool.get(b), long_text);
    EXPECT_EQ(pool.get(c), "è");
    EXPECT_EQ(pool.size(), 4u);
    EXPECT_EQ(pool.byte_size(), 6 + long_text.size() + 2);
    EXPECT_EQ(pool.memory_bytes(), pool.byte_size() + 5 * sizeof(std::uint32_t));
    EXPECT_EQ(pool.longest(), long_text.size());
    EXPECT_EQ(StringPool().longest(), 0u);
}

}  // namespace
}  // namespace brelvo
