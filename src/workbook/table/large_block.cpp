#include "workbook/table/large_block.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "workbook/address_sanitizer.hpp"

namespace brelvo {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
bool mapped(std::size_t bytes) { return !kAddressSanitizer && bytes >= kLargeBlockMappedFrom; }

// The block's size in whole small pages. Only the block's whole 2 MiB
// stretches become huge pages; the rest of its last stretch stays in small
// pages, so that a block never holds more memory than it was asked for.
std::size_t mapped_size(std::size_t bytes) {
    static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) & ~(page - 1);
}

void* heap_block(void* block) {
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

void* allocate_large_block(std::size_t bytes) {
    if (!mapped(bytes)) return heap_block(std::malloc(bytes));
    const std::size_t size = mapped_size(bytes);
    if (size < bytes || size + kHugePage < size) throw std::bad_alloc();
    // Map one huge page more than needed and keep the part from the first
    // 2 MiB boundary, so that each whole 2 MiB of the block can be one huge page.
    void* raw = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
    if (aligned > start) ::munmap(raw, aligned - start);
    const std::size_t tail = kHugePage - (aligned - start);
    if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + size), tail);
    // Only a hint: without transparent huge pages the block works the same.
    ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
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
    ::munmap(block, mapped_size(bytes));
}

}  // namespace brelvo
