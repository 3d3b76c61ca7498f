#pragma once
// Memory for the few big arrays of a table (cell payloads, the text pool).
// A table of a million rows is hundreds of megabytes written once, front to
// back; taking them in 4 KiB pages costs one page fault per page, which on
// some machines is a good part of reading a sheet. Blocks from a few
// megabytes up are therefore mapped on their own and offered to the kernel
// for transparent huge pages (2 MiB), cutting those faults by 512. Smaller
// blocks, and every block in sanitizer builds (so that the sanitizers see
// all accesses), come from the ordinary heap.

#include <cstddef>

namespace brelvo {

/// Blocks from this size up are mapped on their own (with VirtualAlloc on
/// Windows, which has no transparent huge pages); below it a block's last
/// huge page could hold more untouched memory than the block itself.
inline constexpr std::size_t kLargeBlockMappedFrom = std::size_t{4} << 20;

/// Allocates `bytes` (more than zero); throws std::bad_alloc.
void* allocate_large_block(std::size_t bytes);
/// The same, every byte zero: a mapped block is so as the system hands it
/// over (its pages are cleared only as they are first touched), and one
/// from the heap comes from calloc, which clears only memory it reuses.
void* allocate_zeroed_large_block(std::size_t bytes);
/// Releases a block from allocate_large_block() of the same size.
void release_large_block(void* block, std::size_t bytes) noexcept;

}  // namespace brelvo
