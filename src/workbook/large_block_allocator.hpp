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
#include <new>

namespace brelvo {

/// Allocates `bytes` (never zero-sized from a vector); throws std::bad_alloc.
void* allocate_large_block(std::size_t bytes);
/// Releases a block from allocate_large_block() of the same size.
void release_large_block(void* block, std::size_t bytes) noexcept;

/// A standard allocator over allocate_large_block(), for std::vector.
template <class T>
struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(allocate_large_block(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { release_large_block(p, n * sizeof(T)); }

    template <class U>
    friend bool operator==(const LargeBlockAllocator&, const LargeBlockAllocator<U>&) noexcept {
        return true;
    }
};

}  // namespace brelvo
