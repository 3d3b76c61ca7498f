#pragma once
// The buffer a worksheet's XML is generated into, a few short pieces per
// cell (the cell's opening, its text, its closing tags) and hundreds of
// megabytes per result. Each append is inline: one check for room, then a
// copy the compiler unrolls for the fixed pieces, where std::string's
// append is a call per piece.

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

namespace brelvo {

class XmlBuffer {
public:
    std::size_t size() const { return size_; }
    const char* data() const { return data_.get(); }
    void clear() { size_ = 0; }
    /// Cuts the buffer back to its first `n` bytes (n <= size()).
    void truncate(std::size_t n) { size_ = n; }
    void reserve(std::size_t n) {
        if (n > capacity_) reallocate(n);
    }

    void append(const char* p, std::size_t n) {
        if (capacity_ - size_ < n) grow(n);
        std::memcpy(data_.get() + size_, p, n);
        size_ += n;
    }
    XmlBuffer& operator+=(std::string_view text) {
        append(text.data(), text.size());
        return *this;
    }
    XmlBuffer& operator+=(char c) {
        if (size_ == capacity_) grow(1);
        data_[size_++] = c;
        return *this;
    }

private:
    void grow(std::size_t extra) {
        if (extra > static_cast<std::size_t>(-1) / 2 - size_) throw std::bad_alloc();
        const std::size_t needed = size_ + extra;
        reallocate(needed > capacity_ * 2 ? needed : capacity_ * 2);
    }
    void reallocate(std::size_t n) {
        // Not value-initialised: every byte is written before it is read.
        std::unique_ptr<char[]> fresh(new char[n]);
        if (size_ > 0) std::memcpy(fresh.get(), data_.get(), size_);
        data_ = std::move(fresh);
        capacity_ = n;
    }

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace brelvo
