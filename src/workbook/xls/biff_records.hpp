#pragma once
// The record layer of a BIFF workbook stream: a record is a 16-bit id, a
// 16-bit length and that many bytes. The reader never hands out a record
// that runs past the stream, so every later check is against the record's
// own length only.

#include <cstddef>
#include <cstdint>
#include <span>

#include "workbook/compound/compound_file_format.hpp"

namespace brelvo::biff {

using ole2::u16;
using ole2::u32;

// Record ids, as BIFF5 and BIFF8 number them.
inline constexpr std::uint16_t kBof = 0x0809;
inline constexpr std::uint16_t kEof = 0x000A;
inline constexpr std::uint16_t kContinue = 0x003C;
inline constexpr std::uint16_t kFilePass = 0x002F;
inline constexpr std::uint16_t kCodePage = 0x0042;
inline constexpr std::uint16_t kDateMode = 0x0022;
inline constexpr std::uint16_t kBoundSheet = 0x0085;
inline constexpr std::uint16_t kSst = 0x00FC;
inline constexpr std::uint16_t kFormat = 0x041E;
inline constexpr std::uint16_t kXf = 0x00E0;
inline constexpr std::uint16_t kDimensions = 0x0200;
inline constexpr std::uint16_t kLabelSst = 0x00FD;
inline constexpr std::uint16_t kLabel = 0x0204;
inline constexpr std::uint16_t kRString = 0x00D6;
inline constexpr std::uint16_t kNumber = 0x0203;
inline constexpr std::uint16_t kRk = 0x027E;
inline constexpr std::uint16_t kMulRk = 0x00BD;
inline constexpr std::uint16_t kBoolErr = 0x0205;
inline constexpr std::uint16_t kFormula = 0x0006;
/// FORMULA under the number BIFF3 and BIFF4 gave it, which some writers of
/// BIFF5 and BIFF8 files still use; its cached result is where FORMULA's is.
inline constexpr std::uint16_t kFormulaBiff4 = 0x0406;
inline constexpr std::uint16_t kString = 0x0207;
inline constexpr std::uint16_t kShrFmla = 0x04BC;
inline constexpr std::uint16_t kArray = 0x0221;
inline constexpr std::uint16_t kTable = 0x0236;
// The beginnings of the BIFF2, BIFF3 and BIFF4 formats, which have their own ids.
inline constexpr std::uint16_t kBofBiff2 = 0x0009;
inline constexpr std::uint16_t kBofBiff3 = 0x0209;
inline constexpr std::uint16_t kBofBiff4 = 0x0409;

// The BOF record's substream types.
inline constexpr std::uint16_t kGlobalsSubstream = 0x0005;

// BOUNDSHEET's sheet type of a worksheet (the others are macro sheets, charts, modules).
inline constexpr std::uint8_t kWorksheetType = 0x00;
/// BOUNDSHEET's sheet type of a Visual Basic module, kept outside the workbook stream.
inline constexpr std::uint8_t kModuleType = 0x06;

struct Record {
    std::uint16_t id = 0;
    std::uint16_t len = 0;
    const unsigned char* data = nullptr;
    std::size_t end = 0;  ///< offset in the stream just past this record
};

class RecordReader {
public:
    RecordReader(std::span<const unsigned char> stream, std::size_t at) : s_(stream), at_(at) {}

    /// The next record; false at the end of the stream. Sets `truncated`
    /// when a record header or body runs past the end.
    bool next(Record& r) {
        if (at_ >= s_.size()) return false;
        if (s_.size() - at_ < 4) return cut();
        const std::uint16_t len = u16(s_.data() + at_ + 2);
        if (s_.size() - at_ - 4 < len) return cut();
        r.id = u16(s_.data() + at_);
        r.len = len;
        r.data = s_.data() + at_ + 4;
        at_ += 4 + std::size_t{r.len};
        r.end = at_;
        return true;
    }
    /// The next record without moving past it.
    bool peek(Record& r) const {
        RecordReader copy(s_, at_);
        return copy.next(r);
    }
    bool truncated() const { return truncated_; }
    std::size_t position() const { return at_; }

private:
    bool cut() {
        truncated_ = true;
        at_ = s_.size();
        return false;
    }
    std::span<const unsigned char> s_;
    std::size_t at_;
    bool truncated_ = false;
};

}  // namespace brelvo::biff
