// The large arrays behind a table's cells and texts: growth keeps what was
// written, new room reads as zero even where values stood before, copies
// are independent, and appending a piece of the array to itself survives
// the move to a bigger block. Sizes cross the point from which blocks are
// mapped on their own.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "workbook/table/large_array.hpp"
#include "workbook/table/string_pool.hpp"

namespace brelvo {
namespace {

TEST(LargeArray, GrowsCopiesAndZeroesAcrossBlockSizes) {
    LargeArray<std::uint64_t> a;
    constexpr std::size_t kCount = std::size_t{3} << 20;  // 24 MiB of values: mapped blocks
    for (std::size_t i = 0; i < kCount; ++i) a.push_back(i * 3 + 1);
    ASSERT_EQ(a.size(), kCount);
    EXPECT_EQ(a[0], 1u);
    EXPECT_EQ(a[kCount - 1], (kCount - 1) * 3 + 1);

    LargeArray<std::uint64_t> copy = a;
    copy[5] = 0;
    EXPECT_EQ(a[5], 16u);

    a.resize_zeroed(10);
    a.resize_zeroed(kCount);
    EXPECT_EQ(a[9], 28u);
    EXPECT_EQ(a[10], 0u);
    EXPECT_EQ(a[kCount - 1], 0u);
    a.shrink_to_fit();
    EXPECT_EQ(a.capacity(), kCount);
    EXPECT_EQ(copy[kCount - 1], (kCount - 1) * 3 + 1);

    LargeArray<std::uint64_t> moved = std::move(copy);
    EXPECT_EQ(moved.size(), kCount);
    EXPECT_EQ(copy.size(), 0u);
}

// Room beyond the size reads as zero bytes in blocks from the heap too,
// after a reservation and after values stood there: growing into it writes
// nothing, so it must be so already.
TEST(LargeArray, RoomBeyondTheSizeIsZeroInSmallBlocks) {
    LargeArray<std::uint16_t> a;
    for (std::uint16_t i = 1; i <= 40; ++i) a.push_back(i);
    a.resize_zeroed(3);
    a.resize_zeroed(40);
    EXPECT_EQ(a[2], 3u);
    for (std::size_t i = 3; i < 40; ++i) ASSERT_EQ(a[i], 0u) << i;
    a.reserve(5000);
    a.resize_zeroed(5000);
    EXPECT_EQ(a[1], 2u);
    for (std::size_t i = 3; i < 5000; ++i) ASSERT_EQ(a[i], 0u) << i;
    a.resize_zeroed(0);
    a.shrink_to_fit();
    a.resize_zeroed(7);
    for (std::size_t i = 0; i < 7; ++i) ASSERT_EQ(a[i], 0u) << i;
}

TEST(LargeArray, AppendingItsOwnBytesSurvivesGrowth) {
    LargeArray<char> bytes;
    const std::string seed = "abcdefgh";
    bytes.append(seed.data(), seed.size());
    bytes.shrink_to_fit();
    for (int i = 0; i < 22; ++i) bytes.append(bytes.data(), bytes.size());  // 32 MiB at the end
    ASSERT_EQ(bytes.size(), seed.size() << 22);
    EXPECT_EQ(std::string(bytes.data() + bytes.size() - 8, 8), seed);
    EXPECT_EQ(std::string(bytes.data() + (bytes.size() / 2) + 3, 5), "defgh");

    StringPool pool;
    const StringPool::Id first = pool.add("testo");
    pool.shrink_to_fit();
    const StringPool::Id again = pool.add(pool.get(first));
    EXPECT_EQ(pool.get(again), "testo");
    EXPECT_EQ(pool.get(first), "testo");
}

}  // namespace
}  // namespace brelvo
