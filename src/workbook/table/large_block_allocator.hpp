#pragma once
// A standard allocator over large blocks (see large_block.hpp), for the
// vectors of millions of entries that a comparison builds beside the
// tables (its key index, the partner of every row): from a few megabytes
// up they are mapped on their own and can be huge pages, one page fault
// per 2 MiB instead of one per 4 KiB.

#include <cstddef>
#include <new>
#include <vector>

#include "workbook/table/large_block.hpp"

namespace brelvo {

template <class T>
struct LargeBlockAllocator {
    using value_type = T;

    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= alignof(std::max_align_t));
        if (n == 0) return nullptr;
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(allocate_large_block(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { release_large_block(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const LargeBlockAllocator<U>&) const noexcept {
        return true;
    }
};

/// A vector whose storage comes in large blocks.
template <class T>
using LargeVector = std::vector<T, LargeBlockAllocator<T>>;

}  // namespace brelvo
