#pragma once
// The spelling nearly every writer gives a stored number, "-1437.03": an
// optional minus, digits, and optionally a point with more digits, at most
// 15 digits in all. Its digits make an integer below 2^53 and its scale a
// power of ten of at most 10^15, both exact doubles, so one division gives
// the correctly rounded value: the very double std::from_chars gives for
// the same text, without its general machinery. Any other spelling
// (exponents, a plus sign, more digits, white space) is for from_chars.
// Short runs of digits (indices, row numbers) are read a word at a time.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace brelvo {

struct PlainDecimal {
    std::int64_t digits = 0;  // all of them, the point left out
    unsigned scale = 0;       // how many are after the point
    bool negative = false;

    /// The whole number it spells (scale 0 only).
    std::int64_t whole() const { return negative ? -digits : digits; }
    double value() const {
        static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double v = static_cast<double>(digits) / kPowers[scale];
        return negative ? -v : v;
    }
};

/// The value of the `n` (1 to 8) characters at `p` as decimal digits, all of
/// them looked at at once in one 8-byte word; false when one of them is not
/// a digit. Reads the 8 bytes from `p`: the caller makes sure they are there.
inline bool parse_short_digits(const char* p, std::size_t n, std::uint32_t& out) {
    if constexpr (std::endian::native != std::endian::little) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const auto d = static_cast<unsigned>(p[i] - '0');
            if (d > 9) return false;
            v = v * 10 + d;
        }
        out = v;
        return true;
    }
    constexpr std::uint64_t kZeros = 0x3030303030303030;  // "00000000"
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    // The first character is the lowest byte: the digits go to the top and
    // '0's fill in before them, so that "123" reads as "00000123".
    if (n < 8) {
        const unsigned shift = static_cast<unsigned>(8 * (8 - n));
        word = (word << shift) | (kZeros >> (64 - shift));
    }
    // A byte outside '0'-'9' sets its top bit in one of the two; bytes
    // below the first such byte carry and borrow nothing into it.
    if ((((word + 0x4646464646464646) | (word - kZeros)) & 0x8080808080808080) != 0) return false;
    word -= kZeros;
    word = word * 10 + (word >> 8);  // pairs of digits
    word = (((word & 0x000000FF000000FF) * (100 + (std::uint64_t{1000000} << 32))) +
            (((word >> 16) & 0x000000FF000000FF) * (1 + (std::uint64_t{10000} << 32)))) >>
           32;
    out = static_cast<std::uint32_t>(word);
    return true;
}

/// Whether `s` is spelt as a plain decimal, which then goes to `out`.
inline bool parse_plain_decimal(std::string_view s, PlainDecimal& out) {
    const char* p = s.data();
    const char* const end = p + s.size();
    out.negative = p != end && *p == '-';
    if (out.negative) ++p;
    const char* const first = p;
    if (end - first > 16) return false;  // more than 15 digits and a point
    std::int64_t v = 0;
    while (p != end && static_cast<unsigned>(*p - '0') <= 9) v = v * 10 + (*p++ - '0');
    if (p == first) return false;
    out.scale = 0;
    if (p != end) {
        if (*p != '.') return false;
        const char* const fraction = ++p;
        while (p != end && static_cast<unsigned>(*p - '0') <= 9) v = v * 10 + (*p++ - '0');
        if (p != end || p == fraction) return false;
        out.scale = static_cast<unsigned>(p - fraction);
    } else if (end - first > 15) {
        return false;
    }
    out.digits = v;
    return true;
}

}  // namespace brelvo
