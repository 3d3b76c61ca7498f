/*
 * Decodes BIFF strings into UTF-8: Unicode strings whose characters may run on into CONTINUE
 * records, and byte strings in a code page. ContinuedReader treats one record and the CONTINUE
 * records right after it as one run of bytes, using its own RecordReader placed just past the
 * first record. Its byte, u16, u32, skip and chars calls all cross record borders through at_end
 * and next_segment. read_unicode_string reads the count, flags, run count and phonetic size, then
 * the characters. read_byte_string gathers raw bytes and passes them to CodePageText, which
 * converts them with an ICU converter opened when it is built and falls back to taking each byte
 * as Latin-1.
 */
#include "workbook/xls/biff_text.hpp"

#include <unicode/ucnv.h>

#include <algorithm>
#include <string>

#include "workbook/cells/utf8.hpp"

namespace brelvo::biff {
namespace {

// The ICU name of a Windows or Macintosh code page number.
std::string converter_name(std::uint16_t code_page) {
    switch (code_page) {
        case 367: return "US-ASCII";
        case 10000:
        case 32768: return "macintosh";
        case 32769: return "windows-1252";
        default: break;
    }
    // Any other number becomes a windows name for 874 and 1250 to 1258, and a cp name otherwise:
    // 1251 gives "windows-1251", 932 gives "cp932".
    if ((code_page >= 1250 && code_page <= 1258) || code_page == 874) return "windows-" + std::to_string(code_page);
    return "cp" + std::to_string(code_page);
}

void append_latin1(const unsigned char* p, std::size_t n, std::string& out) {
    const unsigned char* end = p + n;
    while (p < end) {
        // Runs of ASCII, most of any text, go in at once.
        const unsigned char* ascii = p;
        while (ascii < end && *ascii < 0x80) ++ascii;
        out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(ascii - p));
        p = ascii;
        // A non-ASCII byte is taken as the code point of the same value, so 0xE9 becomes U+00E9,
        // two bytes of UTF-8.
        if (p < end) append_utf8(*p++, out);
    }
}

}  // namespace

CodePageText::CodePageText(std::uint16_t code_page) {
    UErrorCode status = U_ZERO_ERROR;
    converter_ = ucnv_open(converter_name(code_page).c_str(), &status);
    // ICU may return a converter together with a failing status, so it is closed before the
    // fallback; if windows-1252 fails too, the converter stays null and append treats every text
    // as Latin-1.
    if (U_FAILURE(status) || !converter_) {
        if (converter_) ucnv_close(converter_);
        status = U_ZERO_ERROR;
        converter_ = ucnv_open("windows-1252", &status);
        if (U_FAILURE(status)) converter_ = nullptr;
    }
}

CodePageText::~CodePageText() {
    if (converter_) ucnv_close(converter_);
}

void CodePageText::append(const unsigned char* p, std::size_t n, std::string& out) const {
    const bool ascii = std::all_of(p, p + n, [](unsigned char c) { return c < 0x80; });
    // All-ASCII text never reaches ICU: append_latin1 copies it in one piece.
    if (ascii || !converter_) {
        append_latin1(p, n, out);
        return;
    }
    // A byte never gives more than two UTF-16 units in these code pages.
    std::u16string units(2 * n + 1, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    // Every call on this const object shares one converter, so state left by an earlier text is
    // cleared first.
    ucnv_reset(converter_);
    const int32_t got = ucnv_toUChars(converter_, units.data(), static_cast<int32_t>(units.size()),
                                      reinterpret_cast<const char*>(p), static_cast<int32_t>(n), &status);
    // Any failure, including a buffer too small, puts the bytes in as Latin-1 instead.
    if (U_FAILURE(status)) {
        append_latin1(p, n, out);
        return;
    }
    std::uint32_t high = 0;
    // Units go to append_utf16le one at a time with `high` carried between calls, so a surrogate
    // pair is joined; a high surrogate left over at the end becomes U+FFFD.
    for (int32_t i = 0; i < got; ++i) {
        const unsigned char le[2] = {static_cast<unsigned char>(units[i] & 0xFF),
                                     static_cast<unsigned char>(units[i] >> 8)};
        append_utf16le(le, 1, high, out);
    }
    if (high) append_utf8(0xFFFD, out);
}

// The inner reader starts just past the first record, where a CONTINUE would be; an offset beyond
// the record's length is clamped to its end.
ContinuedReader::ContinuedReader(const ChainedStream& stream, const Record& first, std::size_t offset)
    : records_(stream, first.end),
      data_(first.data),
      len_(first.len),
      pos_(std::min<std::size_t>(offset, first.len)),
      in_place_(first.in_place) {}

bool ContinuedReader::next_segment() {
    std::uint16_t id = 0;
    // Only a CONTINUE directly after the current segment carries the data on; any other record
    // ends it and is not consumed.
    if (!records_.peek_id(id) || id != kContinue) return false;
    Record r;
    records_.next(r);
    data_ = r.data;
    len_ = r.len;
    pos_ = 0;
    in_place_ = r.in_place;
    return true;
}

bool ContinuedReader::at_end() {
    // A loop, because a CONTINUE may be empty and the data goes on in the one after it.
    while (left() == 0)
        if (!next_segment()) return true;
    return false;
}

bool ContinuedReader::byte(std::uint8_t& v) {
    if (at_end()) return false;
    v = data_[pos_++];
    return true;
}

bool ContinuedReader::u16(std::uint16_t& v) {
    std::uint8_t lo, hi;
    if (!byte(lo) || !byte(hi)) return false;
    v = static_cast<std::uint16_t>(lo | hi << 8);
    return true;
}

bool ContinuedReader::u32(std::uint32_t& v) {
    std::uint16_t lo, hi;
    if (!u16(lo) || !u16(hi)) return false;
    v = lo | std::uint32_t{hi} << 16;
    return true;
}

bool ContinuedReader::skip(std::uint64_t n) {
    while (n > 0) {
        if (at_end()) return false;
        const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(n, left()));
        pos_ += step;
        n -= step;
    }
    return true;
}

bool ContinuedReader::chars(std::size_t count, bool wide, std::string& out) {
    std::uint32_t high = 0;
    while (count > 0) {
        if (left() == 0) {
            // The characters go on in a CONTINUE record, behind its own flags
            // byte. Some writers leave a CONTINUE empty, or holding its flags
            // byte alone: the characters then go on in the next one.
            if (!next_segment()) break;
            if (left() == 0) continue;
            // Each CONTINUE's flags byte can switch between one-byte and 16-bit characters partway
            // through a string.
            wide = data_[pos_++] & 0x01;
            continue;
        }
        const std::size_t unit = wide ? 2 : 1;
        // For example, 5 wide characters with 3 bytes left: n is 1, two bytes are read, then n is
        // 0 for the odd byte.
        const std::size_t n = std::min(count, left() / unit);
        if (n == 0) {
            // Half a 16-bit unit at the end of a record: a byte some writers
            // leave over before the characters go on in the next CONTINUE.
            pos_ = len_;
            continue;
        }
        if (wide) {
            out.reserve(out.size() + n);
            append_utf16le(data_ + pos_, n, high, out);
        }
        else append_latin1(data_ + pos_, n, out);
        pos_ += n * unit;
        count -= n;
    }
    if (high) append_utf8(0xFFFD, out);
    return count == 0;
}

bool read_unicode_string(ContinuedReader& in, int count_bytes, std::string& out) {
    std::uint16_t count = 0;
    std::uint8_t flags = 0, small = 0;
    if (count_bytes == 1) {
        if (!in.byte(small)) return false;
        count = small;
    } else if (!in.u16(count)) {
        return false;
    }
    // A string of count 0 may end right after its count, with no flags byte.
    if (!in.byte(flags)) return count == 0;
    std::uint16_t runs = 0;
    std::uint32_t phonetic = 0;
    if ((flags & 0x08) && !in.u16(runs)) return false;
    if ((flags & 0x04) && !in.u32(phonetic)) return false;
    if (!in.chars(count, flags & 0x01, out)) return false;
    // Runs and the phonetic block follow the characters; a string that
    // ends the stream without them has all its text.
    in.skip(std::uint64_t{runs} * 4 + phonetic);
    return true;
}

bool read_byte_string(ContinuedReader& in, int count_bytes, const CodePageText& code_page, std::string& out) {
    std::uint16_t count = 0;
    std::uint8_t small = 0;
    if (count_bytes == 1) {
        if (!in.byte(small)) return false;
        count = small;
    } else if (!in.u16(count)) {
        return false;
    }
    std::string raw;
    raw.reserve(count);
    bool whole = true;
    for (std::uint16_t i = 0; i < count && whole; ++i) {
        std::uint8_t b;
        whole = in.byte(b);
        if (whole) raw.push_back(static_cast<char>(b));
    }
    // The bytes read so far are converted even when the string is cut short; the false return
    // tells the caller.
    code_page.append(reinterpret_cast<const unsigned char*>(raw.data()), raw.size(), out);
    return whole;
}

}  // namespace brelvo::biff
