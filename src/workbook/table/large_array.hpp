#pragma once
// A growable array of plain values (bytes, numbers) in large blocks (see
// large_block.hpp), for the few arrays of a table that reach
// hundreds of megabytes. Unlike std::vector with a custom allocator, it
// appends and copies with memcpy, and the room beyond its size is always
// zero bytes (a fresh mapped block is, and a shrink clears what it drops),
// so growing a table's columns by a row within their reserved room writes
// nothing: the cells are the first to touch their pages.

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "workbook/table/large_block.hpp"

namespace brelvo {

template <class T>
class LargeArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    LargeArray() = default;
    LargeArray(const LargeArray& other) { append(other.data_, other.size_); }
    LargeArray(LargeArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)),
          block_bytes_(std::exchange(other.block_bytes_, 0)) {}
    LargeArray& operator=(LargeArray other) noexcept {
        swap(other);
        return *this;
    }
    ~LargeArray() { release(); }

    void swap(LargeArray& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        std::swap(block_bytes_, other.block_bytes_);
    }

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }

    /// Makes room for `n` values without changing the size.
    void reserve(std::size_t n) {
        if (n > capacity_) reallocate(n);
    }
    /// Appends `n` values from `src` (which may lie inside this array).
    void append(const T* src, std::size_t n) {
        if (n == 0) return;
        if (n > capacity_ - size_ && data_ != nullptr && src >= data_ && src < data_ + size_) {
            const std::size_t at = static_cast<std::size_t>(src - data_);
            grow_for(n);
            src = data_ + at;
        } else {
            grow_for(n);
        }
        std::memcpy(data_ + size_, src, n * sizeof(T));
        size_ += n;
    }
    void push_back(T v) {
        if (size_ == capacity_) grow_for(1);
        data_[size_++] = v;
    }
    /// Grows to `n` values, the new ones zero bytes (zero, false, the
    /// empty cell), or shrinks to `n`.
    void resize_zeroed(std::size_t n) {
        if (n > capacity_) grow_for(n - size_);
        if (n < size_) std::memset(static_cast<void*>(data_ + n), 0, (size_ - n) * sizeof(T));
        size_ = n;
    }
    /// Gives spare capacity back.
    void shrink_to_fit() {
        if (size_ == 0 ? data_ != nullptr : large_block_room(size_ * sizeof(T)) < block_bytes_) reallocate(size_);
    }
    /// Keeps the first `n` values (at most the size) and gives the rest of
    /// the room back, without clearing what is dropped.
    void shrink_to(std::size_t n) {
        if (n >= size_) return shrink_to_fit();
        size_ = n;
        reallocate(n);  // a fresh block: its room is zero again
    }

private:
    // Grows geometrically, so that appending n values costs O(n) in all.
    void grow_for(std::size_t extra) {
        const std::size_t needed = size_ + extra;
        if (needed < size_ || needed > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        if (needed <= capacity_) return;
        std::size_t target = capacity_ < 16 ? 16 : capacity_ + capacity_ / 2;
        if (target < needed) target = needed;
        reallocate(target);
    }
    // Takes all the room the block gives (see large_block_room): it is
    // zero, and costs nothing until touched.
    void reallocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        const std::size_t bytes = n == 0 ? 0 : large_block_room(n * sizeof(T));
        T* fresh = n == 0 ? nullptr : static_cast<T*>(allocate_zeroed_large_block(bytes));
        if (size_ > 0 && fresh != nullptr) std::memcpy(static_cast<void*>(fresh), data_, size_ * sizeof(T));
        release();
        data_ = fresh;
        capacity_ = bytes / sizeof(T);
        block_bytes_ = bytes;
    }
    void release() noexcept {
        if (data_ != nullptr) release_large_block(data_, block_bytes_);
        data_ = nullptr;
        block_bytes_ = 0;
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::size_t block_bytes_ = 0;  // as allocated, for its release
};

}  // namespace brelvo
