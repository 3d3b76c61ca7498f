#pragma once
// The record layer of a BIFF workbook stream: a record is a 16-bit id, a
// 16-bit length and that many bytes. The reader never hands out a record
// that runs past the stream, so every later check is against the record's
// own length only. The stream is read where the compound file holds it,
// never copied whole.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "workbook/compound/chained_stream.hpp"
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
    std::size_t end = 0;    ///< offset in the stream just past this record
    bool in_place = false;  ///< `data` is in the stream's own bytes, valid as long as they are
};

/// Reads the records of a stream in place, run by run. A record that
/// crosses from one run of the stream into the next is copied into the
/// reader's own buffer, so its `data` stays valid until this reader's next
/// call to next(); a copy of a reader has a buffer of its own.
class RecordReader {
public:
    RecordReader(const ChainedStream& stream, std::size_t at) : s_(&stream), at_(at) {}
    RecordReader(const RecordReader& other)
        : s_(other.s_), at_(other.at_), run_at_(other.run_at_), run_end_(other.run_end_), run_data_(other.run_data_),
          truncated_(other.truncated_) {}
    RecordReader& operator=(const RecordReader&) = delete;

    /// The next record; false at the end of the stream. Sets `truncated`
    /// when a record header or body runs past the end.
    bool next(Record& r) {
        const std::uint64_t size = s_->size();
        if (at_ >= size) return false;
        if (size - at_ < 4) return cut();
        const std::uint16_t len = u16(view(at_, 4) + 2);
        if (size - at_ - 4 < len) return cut();
        const unsigned char* p = view(at_, 4 + std::size_t{len});
        r.in_place = p != scratch_.data();
        r.id = u16(p);
        r.len = len;
        r.data = p + 4;
        at_ += 4 + std::size_t{r.len};
        r.end = at_;
        return true;
    }
    /// The id of the next record without moving past it; false when no
    /// whole record header is left.
    bool peek_id(std::uint16_t& id) const {
        if (at_ >= s_->size() || s_->size() - at_ < 4) return false;
        unsigned char head[2];
        s_->copy(at_, 2, head);
        id = u16(head);
        return true;
    }
    bool truncated() const { return truncated_; }
    std::size_t position() const { return at_; }

private:
    bool cut() {
        truncated_ = true;
        at_ = s_->size();
        return false;
    }
    // The `n` bytes from `at`, in place while the run last used holds them.
    const unsigned char* view(std::uint64_t at, std::size_t n) {
        if (at >= run_at_ && at + n <= run_end_) return run_data_ + (at - run_at_);
        const ChainedStream::Run& run = s_->runs()[s_->run_of(at)];
        run_at_ = run.at;
        run_end_ = run.at + run.size;
        run_data_ = run.data;
        if (run_end_ - at >= n) return run_data_ + (at - run_at_);
        return s_->bytes(at, n, scratch_);
    }

    const ChainedStream* s_;
    std::size_t at_;
    std::uint64_t run_at_ = 0, run_end_ = 0;  // the run last used, as stream offsets
    const unsigned char* run_data_ = nullptr;
    std::vector<unsigned char> scratch_;      // a record that crosses runs
    bool truncated_ = false;
};

}  // namespace brelvo::biff
