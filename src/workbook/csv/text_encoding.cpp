#include "workbook/csv/text_encoding.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "workbook/csv/csv_messages.hpp"
#include "workbook/failure.hpp"

namespace brelvo {
namespace {

bool is_text_control(std::uint32_t c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool is_rare_control(std::uint32_t c) { return c < 0x20 && !is_text_control(c); }

// Text holds no NUL, and other control characters only now and then (a
// vertical tab for a line break inside a cell, a stray 0x1A or 0x16 from an
// old export); binary data has one byte in ten below 0x20, NULs among them.
bool controls_are_rare(std::size_t controls, std::size_t size) { return controls <= 1 + size / 16; }

// The five bytes that Windows-1252 leaves without a character: text written
// in that code page never holds them.
bool is_unassigned_1252(unsigned char b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

bool utf16_looks_like_text(const unsigned char* p, std::size_t n, bool little_endian) {
    std::size_t controls = 0;
    for (std::size_t i = 0; i + 1 < n; i += 2) {
        const std::uint32_t unit = little_endian ? (p[i] | (p[i + 1] << 8)) : ((p[i] << 8) | p[i + 1]);
        if (unit == 0) return false;
        controls += is_rare_control(unit);
    }
    return controls_are_rare(controls, n / 2);
}

}  // namespace

TextStart text_start(const unsigned char* p, std::size_t n) {
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return {TextEncoding::Utf8, 3};
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) return {TextEncoding::Utf16Le, 2};
    if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) return {TextEncoding::Utf16Be, 2};
    return {TextEncoding::Utf8, 0};
}

std::size_t valid_utf8_prefix(const unsigned char* p, std::size_t n, bool& broken) {
    broken = false;
    std::size_t i = 0;
    while (i < n) {
        // Eight ASCII bytes at a time: most of any export.
        while (i + 8 <= n) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            if (w & 0x8080808080808080ULL) break;
            i += 8;
        }
        if (i >= n) break;
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0) lo = 0xA0;       // no overlong forms
            else if (b == 0xED) hi = 0x9F;  // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0) lo = 0x90;
            else if (b == 0xF4) hi = 0x8F;  // nothing beyond U+10FFFF
        } else {
            broken = true;
            return i;
        }
        for (std::size_t k = 1; k < len; ++k) {
            if (i + k >= n) return i;  // cut short by the end of the bytes
            const unsigned char c = p[i + k];
            if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) {
                broken = true;
                return i;
            }
        }
        i += len;
    }
    return i;
}

bool looks_like_text(const unsigned char* p, std::size_t n, bool whole) {
    const TextStart start = text_start(p, n);
    if (start.encoding == TextEncoding::Utf16Le || start.encoding == TextEncoding::Utf16Be) {
        return utf16_looks_like_text(p + 2, n - 2, start.encoding == TextEncoding::Utf16Le);
    }
    const unsigned char* text = p + start.bom_bytes;
    const std::size_t size = n - start.bom_bytes;
    if (std::memchr(text, 0, size) != nullptr) return false;
    const auto controls = static_cast<std::size_t>(std::count_if(text, text + size, [](unsigned char b) { return is_rare_control(b); }));
    if (!controls_are_rare(controls, size)) return false;
    bool broken = false;
    const std::size_t valid = valid_utf8_prefix(text, size, broken);
    const bool utf8 = valid == size || (!broken && !whole);
    // Not UTF-8, so Windows-1252 (unless a UTF-8 mark says otherwise, which
    // the reader then reports in its own words).
    return utf8 || start.bom_bytes > 0 || std::none_of(text, text + size, is_unassigned_1252);
}

TextDecoder::TextDecoder(TextEncoding encoding) : encoding_(encoding) {
    if (encoding_ == TextEncoding::Utf8) return;
    const char* name = encoding_ == TextEncoding::Utf16Le   ? "UTF-16LE"
                       : encoding_ == TextEncoding::Utf16Be ? "UTF-16BE"
                                                            : "ibm-5348_P100-1997";  // Windows-1252
    UErrorCode status = U_ZERO_ERROR;
    from_ = ucnv_open(name, &status);
    if (U_SUCCESS(status)) to_utf8_ = ucnv_open("UTF-8", &status);
    if (U_FAILURE(status) || from_ == nullptr || to_utf8_ == nullptr) {
        if (from_) ucnv_close(from_);
        if (to_utf8_) ucnv_close(to_utf8_);
        throw WorkbookError(no_text_converter_message());
    }
}

TextDecoder::~TextDecoder() {
    if (from_) ucnv_close(from_);
    if (to_utf8_) ucnv_close(to_utf8_);
}

bool TextDecoder::decode(const char* p, std::size_t n, bool last, std::string& out) {
    if (encoding_ != TextEncoding::Utf8) {
        convert(p, n, last, out);
        return true;
    }
    std::string_view body;
    const bool decoded = decode_in_place(p, n, last, out, body);
    out.append(body);
    return decoded;
}

bool TextDecoder::decode_in_place(const char* p, std::size_t n, bool last, std::string& head,
                                  std::string_view& body) {
    body = {};
    // A character cut by the previous piece's end: complete it first.
    while (!carry_.empty() && n > 0) {
        carry_ += *p++;
        --n;
        bool broken = false;
        const std::size_t valid = valid_utf8_prefix(reinterpret_cast<const unsigned char*>(carry_.data()),
                                                    carry_.size(), broken);
        if (broken) return false;
        if (valid == carry_.size()) {
            head += carry_;
            carry_.clear();
        }
    }
    bool broken = false;
    const std::size_t valid = valid_utf8_prefix(reinterpret_cast<const unsigned char*>(p), n, broken);
    body = std::string_view(p, valid);
    if (broken) return false;
    carry_.append(p + valid, n - valid);
    return !(last && !carry_.empty());
}

void TextDecoder::convert(const char* p, std::size_t n, bool last, std::string& out) {
    const char* source = p;
    const char* const source_end = p + n;
    for (;;) {
        // A byte of Windows-1252 or a UTF-16 unit gives at most three bytes of UTF-8.
        const std::size_t old = out.size();
        out.resize(old + 3 * static_cast<std::size_t>(source_end - source) + 64);
        char* target = out.data() + old;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_convertEx(to_utf8_, from_, &target, out.data() + out.size(), &source, source_end, pivot_,
                       &pivot_source_, &pivot_target_, pivot_ + sizeof pivot_ / sizeof pivot_[0], false, last,
                       &status);
        out.resize(static_cast<std::size_t>(target - out.data()));
        if (status == U_BUFFER_OVERFLOW_ERROR) continue;
        if (U_FAILURE(status)) throw WorkbookError(undecodable_text_message());
        return;
    }
}

}  // namespace brelvo
