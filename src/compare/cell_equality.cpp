/*
 * Decides whether two cells, possibly from tables of different origin, hold the same value.
 * same_cell settles blanks first, then compares cells of equal kind directly, and sends a text
 * facing a typed cell to the matching text_is_* reader. Each reader turns the text into candidate
 * numbers, a moment or a truth value and compares those with the typed value. A number text is
 * tried in four written forms, so one text may match more than one value, and moments are compared
 * as whole milliseconds counted from the same epoch. No state is kept between calls.
 */
#include "compare/cell_equality.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "compare/white_space.hpp"
#include "workbook/cells/cell_text.hpp"

namespace brelvo {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// An empty string is refused, so a missing whole part, or an empty fraction after a point as in
// "12.", never passes as digits.
bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (!is_digit(c)) return false;
    return true;
}

// ---- numbers written as text ---------------------------------------------------

// One reading of a text as a number: its sign, the digits of its whole part
// (separators removed) and those of its fraction.
struct NumberReading {
    bool negative = false;
    std::string whole;
    std::string_view fraction;
};

// "1234" or "1234<point>5": no thousands separator.
std::optional<NumberReading> read_plain(std::string_view body, char point) {
    const std::size_t at = body.find(point);
    const std::string_view whole = body.substr(0, at);
    // With no point, at is npos: the whole body is the whole part and the fraction stays empty.
    const std::string_view fraction = at == std::string_view::npos ? std::string_view{} : body.substr(at + 1);
    if (!all_digits(whole) || (at != std::string_view::npos && !all_digits(fraction))) return std::nullopt;
    // The sign is always false here; number_readings strips it before the call and sets it
    // afterwards.
    return NumberReading{false, std::string(whole), fraction};
}

// "1<thousands>234<thousands>567[<point>89]": a first group of one to three
// digits, then at least one group of exactly three.
std::optional<NumberReading> read_grouped(std::string_view body, char thousands, char point) {
    const std::size_t at = body.find(point);
    std::string_view head = body.substr(0, at);
    const std::string_view fraction = at == std::string_view::npos ? std::string_view{} : body.substr(at + 1);
    if (at != std::string_view::npos && !all_digits(fraction)) return std::nullopt;
    std::size_t sep = head.find(thousands);
    // The first separator must follow one to three digits: "1234.567" with '.' as separator fails
    // here because sep is 4.
    if (sep == std::string_view::npos || sep == 0 || sep > 3 || !all_digits(head.substr(0, sep))) return std::nullopt;
    NumberReading reading{false, std::string(head.substr(0, sep)), fraction};
    head.remove_prefix(sep);
    while (!head.empty()) {
        // Each later group is the separator plus exactly three digits. "1.2345" fails: after
        // ".234" is taken, the "5" left is shorter than four.
        if (head.size() < 4 || head[0] != thousands || !all_digits(head.substr(1, 3))) return std::nullopt;
        reading.whole.append(head.substr(1, 3));
        head.remove_prefix(4);
    }
    return reading;
}

// Every reading of `text` as a number (none, one or two distinct forms).
struct NumberReadings {
    // Four slots, one for each form tried in number_readings, so count never exceeds the array.
    NumberReading items[4];
    int count = 0;
};

NumberReadings number_readings(std::string_view text) {
    NumberReadings out;
    std::string_view body = trim_white_space(text);
    bool negative = false;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    // Example "1.234": plain with '.' gives whole 1 and fraction 234; grouped with '.' as
    // separator gives whole 1234; the other two forms fail. "1234" passes both plain forms, giving
    // two equal readings.
    const std::optional<NumberReading> forms[] = {read_plain(body, '.'), read_plain(body, ','),
                                                  read_grouped(body, '.', ','), read_grouped(body, ',', '.')};
    for (const auto& form : forms) {
        if (!form) continue;
        out.items[out.count] = *form;
        out.items[out.count].negative = negative;
        ++out.count;
    }
    return out;
}

bool fraction_is_zero(std::string_view fraction) {
    for (const char c : fraction)
        if (c != '0') return false;
    return true;
}

bool reading_equals_whole(const NumberReading& r, std::int64_t n) {
    // A nonzero fraction never equals a whole number, while "12,00" still matches 12.
    if (!fraction_is_zero(r.fraction)) return false;
    // The magnitude, refused once it leaves what an int64 holds.
    std::uint64_t magnitude = 0;
    for (const char c : r.whole) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, so a run of digits beyond uint64 returns false instead of
        // wrapping.
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    // Zero ignores the sign, so "-0" matches 0.
    if (magnitude == 0) return n == 0;
    const std::uint64_t n_magnitude =
        n < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    return (n < 0) == r.negative && magnitude == n_magnitude;
}

bool reading_equals_decimal(const NumberReading& r, double d) {
    // The text is rebuilt with '.' as the point whatever separator it used, so from_chars reads
    // the "1.234,5" reading as 1234.5.
    std::string canonical;
    canonical.reserve(r.whole.size() + r.fraction.size() + 2);
    if (r.negative) canonical += '-';
    canonical += r.whole;
    if (!r.fraction.empty()) {
        canonical += '.';
        canonical += r.fraction;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
    // A value out of the double range counts as no match, and the whole string must be consumed.
    if (error != std::errc{} || end != canonical.data() + canonical.size()) return false;
    // Exact comparison: the text's parsed double must be bit-for-bit the cell's value.
    return value == d;
}

bool text_is_whole(std::string_view text, std::int64_t n) {
    const NumberReadings readings = number_readings(text);
    for (int i = 0; i < readings.count; ++i)
        if (reading_equals_whole(readings.items[i], n)) return true;
    return false;
}

bool text_is_decimal(std::string_view text, double d) {
    // An infinite or NaN cell value matches no text.
    if (!std::isfinite(d)) return false;
    const NumberReadings readings = number_readings(text);
    for (int i = 0; i < readings.count; ++i)
        if (reading_equals_decimal(readings.items[i], d)) return true;
    return false;
}

// ---- date-times written as text --------------------------------------------------

// The value of the fixed-width digits s[at, at + width), or -1.
int digits_at(std::string_view s, std::size_t at, std::size_t width) {
    // Returns -1 when the field would run past the end, so callers may probe without checking the
    // length first.
    if (at + width > s.size()) return -1;
    int v = 0;
    for (std::size_t i = at; i < at + width; ++i) {
        if (!is_digit(s[i])) return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must already be in 1..12; text_moment checks the month before it calls this.
    return m == 2 && is_leap(y) ? 29 : days[m - 1];
}

constexpr std::int64_t kMillisPerDay = 86'400'000;

// "hh:mm" or "hh:mm:ss" filling `s` from `at` to its end; the milliseconds
// since midnight, or -1.
std::int64_t time_of_day_at(std::string_view s, std::size_t at) {
    // Called only with at 11 and a text longer than 10, so rest never wraps. Example "08:30:15":
    // (8*3600 + 30*60 + 15)*1000 = 30'615'000.
    const std::size_t rest = s.size() - at;
    if (rest != 5 && rest != 8) return -1;
    const int h = digits_at(s, at, 2), m = digits_at(s, at + 3, 2);
    if (h < 0 || m < 0 || s[at + 2] != ':' || h > 23 || m > 59) return -1;
    int sec = 0;
    if (rest == 8) {
        sec = digits_at(s, at + 6, 2);
        if (s[at + 5] != ':' || sec < 0 || sec > 59) return -1;
    }
    return (std::int64_t{h} * 3600 + m * 60 + sec) * 1000;
}

// The moment a trimmed text names, in milliseconds since 1899-12-30, when
// it is one of the accepted forms.
std::optional<std::int64_t> text_moment(std::string_view text) {
    const std::string_view s = trim_white_space(text);
    int y = 0, m = 0, d = 0;
    char separator = ' ';
    if (s.size() >= 10 && s[4] == '-' && s[7] == '-') {
        y = digits_at(s, 0, 4), m = digits_at(s, 5, 2), d = digits_at(s, 8, 2);
        separator = 'T';  // the ISO form may join date and time with a T
    } else if (s.size() >= 10 && s[2] == '/' && s[5] == '/') {
        // Day-first form; separator stays ' ', so only a space may join its date and time.
        d = digits_at(s, 0, 2), m = digits_at(s, 3, 2), y = digits_at(s, 6, 4);
    } else {
        return std::nullopt;
    }
    // The short-circuit checks the month before days_in_month indexes its table; "2023-02-29" is
    // refused, "2024-02-29" accepted.
    if (y < 0 || m < 1 || m > 12 || d < 1 || d > days_in_month(y, m)) return std::nullopt;
    std::int64_t millis = 0;
    if (s.size() > 10) {
        // Past ten characters, a joining character must come next and time_of_day_at needs exactly
        // five or eight more.
        if (s[10] != ' ' && s[10] != separator) return std::nullopt;
        millis = time_of_day_at(s, 11);
        if (millis < 0) return std::nullopt;
    }
    const auto days = static_cast<std::int64_t>(from_civil(y, m, d).days);
    return days * kMillisPerDay + millis;
}

std::optional<std::int64_t> cell_moment(DateTime v) {
    // Rounds the day count to the nearest millisecond, so equal moments held as slightly different
    // day fractions compare equal.
    const double millis = std::round(v.days * static_cast<double>(kMillisPerDay));
    // 9e15 stays below 2^53, where a double still holds every integer, so the cast is exact; NaN
    // and infinity are refused, so such date-times never match.
    if (!std::isfinite(millis) || std::fabs(millis) > 9e15) return std::nullopt;
    return static_cast<std::int64_t>(millis);
}

bool same_moment(DateTime a, DateTime b) {
    const auto ma = cell_moment(a), mb = cell_moment(b);
    return ma && mb && *ma == *mb;
}

bool text_is_datetime(std::string_view text, DateTime d) {
    const auto named = text_moment(text);
    const auto cell = cell_moment(d);
    return named && cell && *named == *cell;
}

// ---- booleans written as text -------------------------------------------------------

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only a is upper-cased; b is always an upper-case literal here.
        const char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

bool text_is_boolean(std::string_view text, bool v) {
    // No trimming here: " TRUE" matches neither word.
    if (v) return equals_ignoring_ascii_case(text, "TRUE") || equals_ignoring_ascii_case(text, "VERO");
    return equals_ignoring_ascii_case(text, "FALSE") || equals_ignoring_ascii_case(text, "FALSO");
}

// ---- the rule ---------------------------------------------------------------------------

bool whole_equals_decimal(std::int64_t w, double d) {
    // Exact: 2^63 is the first double beyond int64.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0) || d != std::trunc(d)) return false;
    return static_cast<std::int64_t>(d) == w;
}

// Blank: no value, an empty text, or a reader's not-a-number / not-a-time marker.
bool is_blank(const TableView& t, std::size_t row, std::size_t col) {
    switch (t.kind(row, col)) {
        case CellKind::Empty: return true;
        // An empty text is blank, so it equals an empty cell or a NaN decimal.
        case CellKind::Text: return t.text(row, col).empty();
        case CellKind::Decimal: return std::isnan(t.decimal(row, col));
        case CellKind::DateTime: return !std::isfinite(t.datetime(row, col).days);
        case CellKind::Whole:
        case CellKind::Boolean: return false;
    }
    // Reached only for a kind value outside the listed cases.
    return false;
}

// A text cell against a cell of another kind.
bool text_reads_as(std::string_view text, const TableView& t, std::size_t row, std::size_t col) {
    switch (t.kind(row, col)) {
        case CellKind::Whole: return text_is_whole(text, t.whole(row, col));
        case CellKind::Decimal: return text_is_decimal(text, t.decimal(row, col));
        case CellKind::DateTime: return text_is_datetime(text, t.datetime(row, col));
        case CellKind::Boolean: return text_is_boolean(text, t.boolean(row, col));
        case CellKind::Empty:
        // Text against text and blanks are settled in same_cell before this is called.
        case CellKind::Text: return false;
    }
    return false;
}

}  // namespace

bool same_cell(const TableView& a, std::size_t ra, std::size_t ca, const TableView& b, std::size_t rb,
               std::size_t cb) {
    // A blank equals only another blank, whatever the kinds; a blank never equals a value.
    const bool blank_a = is_blank(a, ra, ca), blank_b = is_blank(b, rb, cb);
    if (blank_a || blank_b) return blank_a && blank_b;
    const CellKind ka = a.kind(ra, ca), kb = b.kind(rb, cb);
    // Texts compare byte for byte, with no trimming or case folding.
    if (ka == CellKind::Text && kb == CellKind::Text) return a.text(ra, ca) == b.text(rb, cb);
    // Whichever side is the text is read against the other's kind, so the rule is symmetric.
    if (ka == CellKind::Text) return text_reads_as(a.text(ra, ca), b, rb, cb);
    if (kb == CellKind::Text) return text_reads_as(b.text(rb, cb), a, ra, ca);
    switch (ka) {
        case CellKind::Whole:
            if (kb == CellKind::Whole) return a.whole(ra, ca) == b.whole(rb, cb);
            // A whole number matches an equal whole number or a decimal of exactly that value,
            // never a date-time or boolean.
            return kb == CellKind::Decimal && whole_equals_decimal(a.whole(ra, ca), b.decimal(rb, cb));
        case CellKind::Decimal:
            if (kb == CellKind::Decimal) return a.decimal(ra, ca) == b.decimal(rb, cb);
            return kb == CellKind::Whole && whole_equals_decimal(b.whole(rb, cb), a.decimal(ra, ca));
        // A date-time matches only a date-time, not a decimal day count.
        case CellKind::DateTime: return kb == CellKind::DateTime && same_moment(a.datetime(ra, ca), b.datetime(rb, cb));
        case CellKind::Boolean: return kb == CellKind::Boolean && a.boolean(ra, ca) == b.boolean(rb, cb);
        case CellKind::Empty:
        case CellKind::Text: break;
    }
    return false;
}

}  // namespace brelvo
