// Windows has no transparent huge pages (its large pages need a privilege
// an ordinary user lacks): the big blocks are reserved and committed on
// their own with VirtualAlloc, which hands back zeroed memory that the
// system only backs as it is touched, and returned whole to the system when
// released. Below the same threshold as elsewhere, and in sanitizer builds,
// they come from the heap.

#include "workbook/table/large_block.hpp"

#include <windows.h>

#include <cstdlib>
#include <new>

#include "workbook/address_sanitizer.hpp"

namespace brelvo {
namespace {

bool mapped(std::size_t bytes) { return !kAddressSanitizer && bytes >= kLargeBlockMappedFrom; }

void* heap_block(void* block) {
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

void* allocate_large_block(std::size_t bytes) {
    if (!mapped(bytes)) return heap_block(std::malloc(bytes));
    void* block = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void* allocate_zeroed_large_block(std::size_t bytes) {
    // calloc knows when its memory is fresh from the system, and zero already.
    if (!mapped(bytes)) return heap_block(std::calloc(1, bytes));
    return allocate_large_block(bytes);
}

void release_large_block(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    if (!mapped(bytes)) {
        std::free(block);
        return;
    }
    ::VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace brelvo
