#pragma once
// The character encodings a delimited text file comes in, as the programs
// that export them write it: UTF-16 (little or big endian) behind its
// byte-order mark, as Excel saves "Unicode text"; UTF-8 with or without a
// byte-order mark; otherwise the Windows code page 1252, in which every
// byte is a character. Telling them apart needs only the first bytes;
// decoding turns any of them into UTF-8, piece by piece.

#include <unicode/ucnv.h>

#include <cstddef>
#include <string>

namespace brelvo {

enum class TextEncoding { Utf8, Utf16Le, Utf16Be, Windows1252 };

/// What the first bytes of a text say about its encoding.
struct TextStart {
    TextEncoding encoding = TextEncoding::Utf8;
    std::size_t bom_bytes = 0;  ///< bytes of the byte-order mark, 0 when there is none
};

/// The encoding a byte-order mark at the start of `p` (`n` bytes) names, or
/// UTF-8 without a mark. A UTF-8 guess is only a guess: the text may turn
/// out not to be UTF-8 further on.
TextStart text_start(const unsigned char* p, std::size_t n);

/// Length of the longest prefix of `p` (`n` bytes) that is valid UTF-8 and
/// ends on a whole character. When it is less than `n`, `broken` tells
/// whether the bytes after it are invalid (true) or only a character cut
/// short by the end of the bytes (false).
std::size_t valid_utf8_prefix(const unsigned char* p, std::size_t n, bool& broken);

/// Whether the first bytes of a file (`n` bytes of it, `whole` when that is
/// the whole file) read as text: UTF-16 behind its mark, or UTF-8 or
/// Windows-1252, with no NUL and other control characters (but tab, line
/// feed, form feed and carriage return) no more than one plus one byte in
/// 16. Binary data fails this within a few bytes.
bool looks_like_text(const unsigned char* p, std::size_t n, bool whole);

/// Turns text in one encoding into UTF-8, a piece at a time: a character
/// cut by the end of a piece is completed by the next. UTF-8 is checked,
/// not converted; the others go through ICU's converters (a UTF-16
/// surrogate without its partner becomes U+FFFD, as in the other readers).
class TextDecoder {
public:
    explicit TextDecoder(TextEncoding encoding);
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    /// Appends the UTF-8 form of `n` bytes at `p` to `out`; `last` when no
    /// bytes follow. Returns false when UTF-8 input holds a byte sequence
    /// that is not UTF-8 (what came before it is appended).
    bool decode(const char* p, std::size_t n, bool last, std::string& out);
    /// Whether the text is UTF-8, which decode_in_place() takes.
    bool is_utf8() const { return encoding_ == TextEncoding::Utf8; }
    /// decode() for UTF-8 without copying the piece: what decode() would
    /// append is `head` (appended to it: a character the previous piece
    /// cut, now complete) followed by `body` (a view of the piece).
    bool decode_in_place(const char* p, std::size_t n, bool last, std::string& head, std::string_view& body);

private:
    void convert(const char* p, std::size_t n, bool last, std::string& out);

    TextEncoding encoding_;
    std::string carry_;  // UTF-8: the start of a character cut by the piece's end
    UConverter* from_ = nullptr;
    UConverter* to_utf8_ = nullptr;
    UChar pivot_[1024];
    UChar* pivot_source_ = pivot_;
    UChar* pivot_target_ = pivot_;
};

}  // namespace brelvo
