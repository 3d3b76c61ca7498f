#pragma once
// A package part compressed in memory as its bytes are produced: raw deflate
// at ISA-L's fastest level (several times faster than zlib's fastest, and
// smaller), with the size and CRC-32 a ZIP entry records. Once finished, the
// compressed bytes are read back in order and copied into the package as
// they are, so the part is generated, checksummed and compressed once, and
// its exact sizes are known before its entry is written.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "workbook/table/large_array.hpp"

namespace brelvo {

class DeflatedPart {
public:
    DeflatedPart();
    ~DeflatedPart();
    DeflatedPart(const DeflatedPart&) = delete;
    DeflatedPart& operator=(const DeflatedPart&) = delete;

    /// Compresses the next `n` bytes of the part. Not after finish().
    void append(const char* data, std::size_t n);
    /// Ends the deflate stream; nothing can be appended after it.
    void finish();

    /// Bytes appended (the part's size once inflated).
    std::uint64_t size() const { return size_; }
    /// CRC-32 of the bytes appended, as a ZIP entry records it.
    std::uint32_t crc32() const { return crc_; }
    /// Compressed bytes produced so far (all of them once finished).
    std::uint64_t compressed_size() const { return compressed_size_; }

    /// Copies up to `n` of the next compressed bytes to `dst` and returns
    /// how many, 0 at the end. Only once finished.
    std::size_t read_compressed(char* dst, std::size_t n);
    /// Starts read_compressed() again from the first compressed byte.
    void rewind_compressed();

private:
    struct Encoder;
    void deflate_pending();
    void start_chunk();

    std::unique_ptr<Encoder> encoder_;
    // Compressed bytes in chunks, all full but the last: the output of a
    // large part never needs to be moved.
    std::vector<LargeArray<char>> chunks_;
    std::uint64_t size_ = 0;
    std::uint64_t compressed_size_ = 0;
    std::uint32_t crc_ = 0;
    bool finished_ = false;
    std::size_t read_chunk_ = 0;  // where read_compressed() goes on
    std::size_t read_at_ = 0;
    std::uint64_t read_offset_ = 0;
};

}  // namespace brelvo
