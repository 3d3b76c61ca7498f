#pragma once
// Memory for the few big arrays of a table (cell payloads, the text pool).
// A table of a million rows is hundreds of megabytes written once, front to
// back; taking them in 4 KiB pages costs one page fault per page, which on
// some machines is a good part of reading a sheet. Blocks that can hold a
// huge page (2 MiB) are therefore mapped on their own and offered to the
// kernel for transparent huge pages, cutting those faults by 512. Smaller
// blocks, and every block in sanitizer builds (so that the sanitizers see
// all accesses), come from the ordinary heap.

#include <cstddef>

namespace brelvo {

/// Blocks from this size up, which can hold a whole huge page, are mapped
/// on their own (with VirtualAlloc on Windows, which has no transparent
/// huge pages).
inline constexpr std::size_t kLargeBlockMappedFrom = std::size_t{2} << 20;

/// The bytes to take for a block that needs `bytes` and can use more (a
/// growing array): a mapped block whose last 2 MiB stretch is nearly whole
/// is rounded up to whole huge pages. Left as it is, that stretch would be
/// hundreds of small pages, each its own page fault; the rounding adds at
/// most an eighth of the block. Asking again for what it gives gives the same.
inline std::size_t large_block_room(std::size_t bytes) {
    constexpr std::size_t kHugePage = std::size_t{2} << 20, kSmallPage = 4096;
    if (bytes < kLargeBlockMappedFrom || bytes > (static_cast<std::size_t>(-1) >> 1)) return bytes;
    const std::size_t pages = (bytes + kSmallPage - 1) & ~(kSmallPage - 1);
    const std::size_t whole = (pages + kHugePage - 1) & ~(kHugePage - 1);
    return whole - pages <= pages / 8 ? whole : pages;
}

/// Allocates `bytes` (more than zero); throws std::bad_alloc.
void* allocate_large_block(std::size_t bytes);
/// The same, every byte zero: a mapped block is so as the system hands it
/// over (its pages are cleared only as they are first touched), and one
/// from the heap comes from calloc, which clears only memory it reuses.
void* allocate_zeroed_large_block(std::size_t bytes);
/// Releases a block from allocate_large_block() of the same size.
void release_large_block(void* block, std::size_t bytes) noexcept;

}  // namespace brelvo
