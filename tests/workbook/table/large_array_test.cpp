// The large arrays behind a table's cells and texts: growth keeps what was
// written, new room reads as zero even where values stood before, copies
// are independent, and appending a piece of the array to itself survives
// the move to a bigger block; so does a vector over the same blocks. Sizes
// cross the point from which blocks are mapped on their own.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "workbook/table/large_array.hpp"
#include "workbook/table/large_block_allocator.hpp"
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

// A block just short of whole huge pages is given them whole: the room
// it gains is at most an eighth, reads as zero, and asking for the room
// again changes nothing (a shrink must not move the array for it).
TEST(LargeArray, NearlyWholeHugePagesAreRoundedUp) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    const struct {
        std::size_t bytes, room;
    } cases[] = {
        {1000, 1000},                        // the heap: as asked
        {kLargeBlockMappedFrom - 1, kLargeBlockMappedFrom - 1},
        {2 * kMiB, 2 * kMiB},                // already whole
        {2 * kMiB + 1, 2 * kMiB + 4096},     // a huge page more would double it
        {4 * kMiB - 4096, 4 * kMiB},         // nearly whole
        {4 * kMiB - 4095, 4 * kMiB},
        {8 * kMiB + 1, 8 * kMiB + 4096},     // 2 MiB more is more than an eighth
        {16 * kMiB + 1, 18 * kMiB},          // but not of this one
    };
    for (const auto& c : cases) {
        EXPECT_EQ(large_block_room(c.bytes), c.room) << c.bytes;
        EXPECT_EQ(large_block_room(c.room), c.room) << c.bytes;
        EXPECT_LE(c.room - c.bytes, c.bytes / 8) << c.bytes;
    }

    LargeArray<std::uint32_t> column;  // a column of 1,047,552 rows: 4 KiB short of 4 MiB
    column.resize_zeroed(1047552);
    EXPECT_EQ(column.capacity(), std::size_t{1} << 20);
    column[1047551] = 7;
    const std::uint32_t* before = column.data();
    column.shrink_to_fit();
    EXPECT_EQ(column.data(), before) << "the rounded room is not spare capacity";
    column.resize_zeroed(column.capacity());
    EXPECT_EQ(column[1047551], 7u);
    EXPECT_EQ(column[column.capacity() - 1], 0u);
}

// A standard vector over large blocks, grown one value at a time across
// the size from which they are mapped, copied and shrunk: each block goes
// back with the size it was taken with.
TEST(LargeVector, GrowsCopiesAndShrinksAcrossBlockSizes) {
    LargeVector<std::uint64_t> values;
    for (std::uint64_t i = 0; i < (std::uint64_t{3} << 20); ++i) values.push_back(i * 7);
    LargeVector<std::uint64_t> copy = values;
    values.resize(1000);
    values.shrink_to_fit();
    EXPECT_EQ(values[999], 999u * 7);
    ASSERT_EQ(copy.size(), std::size_t{3} << 20);
    for (std::size_t i = 0; i < copy.size(); i += 4099) ASSERT_EQ(copy[i], i * 7) << i;
    EXPECT_EQ(copy.back(), ((std::uint64_t{3} << 20) - 1) * 7);
    LargeVector<std::uint64_t> none(0);
    EXPECT_TRUE(none.empty());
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
