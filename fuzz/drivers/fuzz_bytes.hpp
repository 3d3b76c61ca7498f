#pragma once
// Reading structured values from a fuzzer's input, front to back. Running
// out of bytes gives zeros and empty texts, so every input decodes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace brelvo::fuzz {

class FuzzBytes {
public:
    FuzzBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    std::size_t remaining() const { return empty() ? 0 : size_ - pos_; }

    std::uint8_t byte() { return empty() ? 0 : data_[pos_++]; }

    /// The next 8 bytes as raw bits (fewer bytes at the end are zero-filled).
    std::uint64_t bits64() {
        std::uint64_t v = 0;
        const std::size_t n = remaining() < 8 ? remaining() : 8;
        std::memcpy(&v, data_ + pos_, n);
        pos_ += n;
        return v;
    }

    /// A text of any bytes: a backslash escapes the next byte ("\\" is one
    /// backslash); a backslash before any other byte, or the end, ends the
    /// text. Mutations that insert or drop bytes keep most texts intact.
    std::string text(std::size_t max_size) {
        std::string out;
        while (!empty() && out.size() < max_size) {
            const char c = static_cast<char>(data_[pos_++]);
            if (c == '\\' && !empty()) {
                const char next = static_cast<char>(data_[pos_++]);
                if (next != '\\') break;
            }
            out.push_back(c);
        }
        return out;
    }

    /// The rest of the input.
    std::string rest() {
        std::string out(reinterpret_cast<const char*>(data_ + pos_), remaining());
        pos_ = size_;
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace brelvo::fuzz
