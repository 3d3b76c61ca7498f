#include "workbook/package/deflated_part.hpp"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>


namespace brelvo {
namespace {

// The first chunk from the heap, as most parts are small; the chunks of a
// large part after it in large blocks, which can be huge pages (one page
// fault per 2 MiB, not per 4 KiB).
constexpr std::size_t kFirstChunk = std::size_t{1} << 20;
constexpr std::size_t kLaterChunk = std::size_t{4} << 20;
// ISA-L takes input lengths in 32 bits: longer input goes in pieces.
constexpr std::size_t kMaxInput = std::size_t{1} << 30;

}  // namespace

struct DeflatedPart::Encoder {
    isal_zstream stream;
    std::vector<std::uint8_t> level_buffer;
};

DeflatedPart::DeflatedPart() : encoder_(std::make_unique<Encoder>()) {
    isal_zstream& s = encoder_->stream;
    isal_deflate_init(&s);
    // Level 1: the fastest that still looks for repeats, which is what the
    // XML of a table mostly is (level 0 compresses it a fifth less).
    encoder_->level_buffer.resize(ISAL_DEF_LVL1_DEFAULT);
    s.level = 1;
    s.level_buf = encoder_->level_buffer.data();
    s.level_buf_size = static_cast<std::uint32_t>(encoder_->level_buffer.size());
    s.gzip_flag = IGZIP_DEFLATE;
    s.flush = NO_FLUSH;
    s.end_of_stream = 0;
    s.avail_out = 0;
}

DeflatedPart::~DeflatedPart() = default;

// A large array sized at once writes nothing: a mapped block is zero as
// the system hands it over, so the chunks of a large part are not cleared
// before the encoder fills them.
void DeflatedPart::start_chunk() {
    chunks_.emplace_back().resize_zeroed(chunks_.size() == 1 ? kFirstChunk : kLaterChunk);
    encoder_->stream.next_out = reinterpret_cast<std::uint8_t*>(chunks_.back().data());
    encoder_->stream.avail_out = static_cast<std::uint32_t>(chunks_.back().size());
}

// Runs the encoder until it has taken all its input (and, at the end of the
// stream, written its last block), giving it a fresh chunk whenever the
// current one is full.
void DeflatedPart::deflate_pending() {
    isal_zstream& s = encoder_->stream;
    for (;;) {
        if (s.avail_out == 0) start_chunk();
        const std::uint32_t room = s.avail_out;
        if (isal_deflate(&s) != COMP_OK) throw std::runtime_error("deflate failed");
        compressed_size_ += room - s.avail_out;
        const bool done = s.end_of_stream ? s.internal_state.state == ZSTATE_END : s.avail_in == 0;
        if (done && s.avail_out > 0) return;
    }
}

void DeflatedPart::append(const char* data, std::size_t n) {
    if (finished_) throw std::logic_error("append after finish");
    isal_zstream& s = encoder_->stream;
    while (n > 0) {
        const std::size_t piece = std::min(n, kMaxInput);
        crc_ = crc32_gzip_refl(crc_, reinterpret_cast<const unsigned char*>(data), piece);
        s.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(data));
        s.avail_in = static_cast<std::uint32_t>(piece);
        deflate_pending();
        size_ += piece;
        data += piece;
        n -= piece;
    }
}

void DeflatedPart::finish() {
    if (finished_) return;
    isal_zstream& s = encoder_->stream;
    s.next_in = nullptr;
    s.avail_in = 0;
    s.end_of_stream = 1;
    deflate_pending();
    finished_ = true;
    encoder_.reset();  // its buffers are large and no longer needed
}

std::size_t DeflatedPart::read_compressed(char* dst, std::size_t n) {
    if (!finished_) throw std::logic_error("read before finish");
    std::size_t given = 0;
    while (given < n && read_offset_ < compressed_size_) {
        const LargeArray<char>& chunk = chunks_[read_chunk_];
        const std::size_t k = static_cast<std::size_t>(
            std::min<std::uint64_t>({n - given, chunk.size() - read_at_, compressed_size_ - read_offset_}));
        std::memcpy(dst + given, chunk.data() + read_at_, k);
        given += k;
        read_offset_ += k;
        read_at_ += k;
        if (read_at_ == chunk.size()) {
            ++read_chunk_;
            read_at_ = 0;
        }
    }
    return given;
}

void DeflatedPart::rewind_compressed() {
    read_chunk_ = 0;
    read_at_ = 0;
    read_offset_ = 0;
}

}  // namespace brelvo
