#include "workbook/xlsb/biff12_records.hpp"

#include <algorithm>
#include <cstring>

#include "workbook/cells/utf8.hpp"
#include "workbook/failure.hpp"
#include "workbook/xlsb/xlsb_messages.hpp"

namespace brelvo::xlsb {
namespace {

// Bytes asked of the source at a time: large enough that the virtual read
// costs nothing per record, small enough to stay in cache.
constexpr std::size_t kChunk = std::size_t{64} << 10;

}  // namespace

void damaged_part(const std::string& part) {
    throw WorkbookError(damaged_records_message(part));
}

RecordReader::RecordReader(ByteSource& source, std::uint64_t part_size, const std::string& part)
    : source_(source), part_size_(part_size), part_(part) {}

// Makes at least `need` unread bytes available in the buffer, unless the
// part ends first (then false).
bool RecordReader::fill(std::size_t need) {
    if (end_ - pos_ >= need) return true;
    if (pos_ > 0) {
        std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    if (buf_.size() < std::max(need, kChunk)) buf_.resize(std::max(need, kChunk));
    while (end_ < need && !eof_) {
        const std::size_t got = source_.read(reinterpret_cast<char*>(buf_.data() + end_), buf_.size() - end_);
        if (got == 0) eof_ = true;
        end_ += got;
    }
    return end_ - pos_ >= need;
}

// A 7-bit-group number of at most `max_bytes` bytes. At the start of a
// record the end of the part is a clean end (false); anywhere else it is
// damage.
bool RecordReader::varint(std::size_t max_bytes, std::uint32_t& out, bool at_start) {
    out = 0;
    for (std::size_t i = 0; i < max_bytes; ++i) {
        if (!fill(1)) {
            if (at_start && i == 0) return false;
            damaged_part(part_);
        }
        const unsigned char b = buf_[pos_++];
        ++consumed_;
        out |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
        if ((b & 0x80) == 0) return true;
    }
    damaged_part(part_);  // a continuation bit on the last byte it may have
}

bool RecordReader::next(Record& r) {
    std::uint32_t size = 0;
    if (end_ - pos_ >= 2 && buf_[pos_] < 0x80 && buf_[pos_ + 1] < 0x80) {
        // The usual header: a one-byte type and a one-byte size (every cell
        // record of a short text or a number), taken without the general loop.
        r.type = buf_[pos_];
        size = buf_[pos_ + 1];
        pos_ += 2;
        consumed_ += 2;
    } else {
        if (!varint(2, r.type, true)) return false;
        varint(4, size, false);
    }
    if (size > kMaxRecordSize || size > part_size_ - std::min(part_size_, consumed_)) damaged_part(part_);
    if (!fill(size)) damaged_part(part_);
    r.data = std::span<const unsigned char>(buf_.data() + pos_, size);
    pos_ += size;
    consumed_ += size;
    return true;
}

bool Fields::u8(std::uint8_t& v) {
    if (left() < 1) return false;
    v = data_[pos_++];
    return true;
}

bool Fields::u16(std::uint16_t& v) {
    if (left() < 2) return false;
    v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
}

bool Fields::u32(std::uint32_t& v) {
    if (left() < 4) return false;
    v = static_cast<std::uint32_t>(data_[pos_]) | (static_cast<std::uint32_t>(data_[pos_ + 1]) << 8) |
        (static_cast<std::uint32_t>(data_[pos_ + 2]) << 16) | (static_cast<std::uint32_t>(data_[pos_ + 3]) << 24);
    pos_ += 4;
    return true;
}

bool Fields::f64(double& v) {
    if (left() < 8) return false;
    std::memcpy(&v, data_.data() + pos_, sizeof v);  // little-endian, as the file stores it
    pos_ += 8;
    return true;
}

bool Fields::skip(std::size_t n) {
    if (left() < n) return false;
    pos_ += n;
    return true;
}

bool Fields::wide_string(std::string& out) {
    bool null = false;
    return nullable_wide_string(out, null) && !null;
}

bool Fields::nullable_wide_string(std::string& out, bool& null) {
    std::uint32_t units = 0;
    if (!u32(units)) return false;
    null = units == 0xFFFFFFFF;
    if (null) return true;
    if (std::uint64_t{units} * 2 > left()) return false;
    const unsigned char* p = data_.data() + pos_;
    pos_ += std::size_t{units} * 2;
    // Most texts are ASCII: taken a unit at a time without the UTF-16 logic.
    std::size_t ascii = 0;
    while (ascii < units && p[2 * ascii] < 0x80 && p[2 * ascii + 1] == 0) ++ascii;
    const std::size_t start = out.size();
    out.resize(start + ascii);
    for (std::size_t i = 0; i < ascii; ++i) out[start + i] = static_cast<char>(p[2 * i]);
    if (ascii < units) {
        std::uint32_t high = 0;
        append_utf16le(p + 2 * ascii, units - ascii, high, out);
        if (high) append_utf8(0xFFFD, out);
    }
    return true;
}

bool Fields::rich_string(std::string& out) {
    std::uint8_t flags = 0;
    return u8(flags) && wide_string(out);
}

}  // namespace brelvo::xlsb
