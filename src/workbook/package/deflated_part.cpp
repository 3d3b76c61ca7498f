#include "workbook/package/deflated_part.hpp"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace brelvo {
namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;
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

void DeflatedPart::start_chunk() {
    // Not zeroed: the encoder writes every byte that is read back, and
    // clearing tens of megabytes of chunks first was a good part of a write.
    chunks_.push_back(std::unique_ptr<char[]>(new char[kChunk]));
    encoder_->stream.next_out = reinterpret_cast<std::uint8_t*>(chunks_.back().get());
    encoder_->stream.avail_out = static_cast<std::uint32_t>(kChunk);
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
        const std::size_t chunk = static_cast<std::size_t>(read_offset_ / kChunk);
        const std::size_t at = static_cast<std::size_t>(read_offset_ % kChunk);
        const std::size_t k = static_cast<std::size_t>(
            std::min<std::uint64_t>({n - given, kChunk - at, compressed_size_ - read_offset_}));
        std::memcpy(dst + given, chunks_[chunk].get() + at, k);
        given += k;
        read_offset_ += k;
    }
    return given;
}

void DeflatedPart::rewind_compressed() { read_offset_ = 0; }

}  // namespace brelvo
