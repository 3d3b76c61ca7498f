#pragma once
// The strings of a BIFF workbook stream, as UTF-8.
//
// BIFF8 strings are Unicode: each has a flags byte saying whether its
// characters are stored compressed (one byte each, U+0000..U+00FF) or as
// UTF-16 units, and whether rich-text runs and a phonetic block follow them
// (skipped: they are formatting, not text). A string that does not fit its
// record goes on in CONTINUE records; where its characters cross into one,
// that record starts with a fresh flags byte, so a string may switch from
// compressed to 16-bit characters halfway.
//
// BIFF5 strings are bytes in the workbook's code page (its CODEPAGE
// record), converted with ICU.

#include <cstddef>
#include <cstdint>
#include <string>

#include "workbook/xls/biff_records.hpp"

struct UConverter;

namespace brelvo::biff {

/// Converts BIFF5 byte strings of one code page to UTF-8.
class CodePageText {
public:
    /// `code_page` as the CODEPAGE record gives it; one ICU does not know is
    /// read as Windows-1252, the code page of most BIFF5 files.
    explicit CodePageText(std::uint16_t code_page = 1252);
    ~CodePageText();
    CodePageText(const CodePageText&) = delete;
    CodePageText& operator=(const CodePageText&) = delete;

    /// Appends the `n` bytes at `p` as UTF-8.
    void append(const unsigned char* p, std::size_t n, std::string& out) const;

private:
    UConverter* converter_ = nullptr;
};

/// Reads one record and the CONTINUE records right after it as one run of
/// bytes, for the records whose content may be continued (SST, STRING and
/// the strings of cells). Every read is checked; false once the bytes run out.
class ContinuedReader {
public:
    ContinuedReader(const ChainedStream& stream, const Record& first, std::size_t offset = 0);

    bool byte(std::uint8_t& v);
    bool u16(std::uint16_t& v);
    bool u32(std::uint32_t& v);
    bool skip(std::uint64_t n);
    /// `count` characters of a BIFF8 string whose flags byte said `wide`,
    /// appended as UTF-8; at a CONTINUE boundary a new flags byte decides.
    bool chars(std::size_t count, bool wide, std::string& out);
    /// Whether any byte is left, in this record or a CONTINUE after it.
    bool at_end();
    /// The next `n` bytes without moving past them, when the current record
    /// holds them all and lies in place in the stream (so the pointer is
    /// valid as long as the stream); null otherwise.
    const unsigned char* ahead_in_place(std::size_t n) const {
        return in_place_ && left() >= n ? data_ + pos_ : nullptr;
    }

private:
    bool next_segment();
    std::size_t left() const { return len_ - pos_; }

    RecordReader records_;
    const unsigned char* data_;
    std::size_t len_;
    std::size_t pos_;
    bool in_place_;
};

/// A BIFF8 string whose character count is `count_bytes` (1 or 2) wide,
/// then flags, the optional run count and phonetic size, the characters,
/// and the runs and phonetic block, which are skipped. False when the
/// bytes run out before its characters do.
bool read_unicode_string(ContinuedReader& in, int count_bytes, std::string& out);

/// A BIFF5 byte string whose length is `count_bytes` (1 or 2) wide. False
/// when the bytes run out first (those read are appended all the same, as
/// the characters of a cut Unicode string are).
bool read_byte_string(ContinuedReader& in, int count_bytes, const CodePageText& code_page, std::string& out);

}  // namespace brelvo::biff
