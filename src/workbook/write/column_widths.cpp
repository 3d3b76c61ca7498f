#include "workbook/write/column_widths.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/cells/cell_text.hpp"
#include "workbook/cells/excel_serial.hpp"
#include "workbook/cells/whole_number.hpp"

namespace brelvo {
namespace {

// The General format shows a number in at most 11 characters, sign, point
// and exponent included; a longer one it rounds to fit.
constexpr std::size_t kGeneralMaxCharacters = 11;
// The drop-down button of the filter covers the right end of each header
// cell, a little over two digits wide; the label must end before it.
constexpr std::size_t kFilterButtonCharacters = 3;

// Characters of a UTF-8 text, counted up to `limit`: every byte that does
// not continue a sequence starts a character. A stray continuation byte,
// which the writer turns into U+FFFD, goes uncounted: a damaged text may
// come out a character short, never cut by more.
std::size_t characters(std::string_view text, std::size_t limit) {
    std::size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++n == limit) break;
    return n;
}

std::size_t general_characters(std::size_t text_length) { return std::min(text_length, kGeneralMaxCharacters); }

std::size_t decimal_characters(double v) {
    if (std::isnan(v)) return 0;                 // left blank
    if (std::isinf(v)) return v > 0 ? 3 : 4;     // written as "inf" / "-inf"
    if (v == 0.0) return 1;                      // a negative zero shows as 0
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return general_characters(static_cast<std::size_t>(end - buf));
}

std::size_t datetime_characters(DateTime v, std::string& scratch) {
    if (!std::isfinite(v.days)) return 0;  // left blank
    const auto serial = to_serial_1900(v);
    if (!serial) {  // written as its text
        scratch.clear();
        append_datetime_text(v, scratch);
        return scratch.size();
    }
    switch (serial->shape) {
        case SerialShape::Date: return kDateFormat.size();
        case SerialShape::DateTime: return kDateTimeFormat.size();
        case SerialShape::TimeOfDay: return kTimeOfDayFormat.size();
    }
    return kDateTimeFormat.size();
}

// The section of a format code that shows `v`: the second of a code that
// has one for negative numbers.
std::string_view section_for(std::string_view code, double v, bool& sign_shown) {
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"') {
            const auto close = code.find('"', i + 1);
            i = close == std::string_view::npos ? code.size() : close;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == '[') {
            const auto close = code.find(']', i + 1);
            i = close == std::string_view::npos ? code.size() : close;
        } else if (c == ';') {
            sections.push_back(code.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(code.substr(std::min(start, code.size())));
    sign_shown = v < 0 && sections.size() == 1;
    return v < 0 && sections.size() > 1 ? sections[1] : sections[0];
}

// The characters a number shows in its source's format, about: the
// format's literal characters (a currency sign, a space, a percent), the
// digits of its whole part with their group separators, and the decimals
// the format asks for. A date or time format shows about as many
// characters as its code has, a month or day name up to nine.
std::size_t formatted_characters(const NumberFormat& format, double v) {
    bool sign = false;
    const std::string_view code = section_for(format.code, v, sign);
    std::size_t literal = 0, whole_places = 0, decimals = 0;
    bool grouped = false, point = false, percent = false, names = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"') {
            const auto close = code.find('"', i + 1);
            const std::size_t end = close == std::string_view::npos ? code.size() : close;
            literal += characters(code.substr(i + 1, end - i - 1), kMaxColumnCharacters);
            i = end;
        } else if (c == '\\' || c == '_') {
            ++literal;
            ++i;
        } else if (c == '*') {
            ++i;
        } else if (c == '[') {
            const auto close = code.find(']', i + 1);
            const std::size_t end = close == std::string_view::npos ? code.size() : close;
            const std::string_view inside = code.substr(i + 1, end - i - 1);
            if (!inside.empty() && inside[0] == '$') {
                literal += characters(inside.substr(1, inside.find('-') - 1), kMaxColumnCharacters);
            } else if (format.date) {
                literal += inside.size() + 2;  // elapsed hours may pass two digits
            }
            i = end;
        } else if (format.date) {
            ++literal;
            if ((c == 'm' || c == 'M' || c == 'd' || c == 'D') && code.substr(i, 3).size() == 3 &&
                (code[i + 1] == c && code[i + 2] == c))
                names = true;
        } else if (c == '0' || c == '#' || c == '?') {
            ++(point ? decimals : whole_places);
        } else if (c == '.') {
            point = true;
        } else if (c == ',') {
            grouped = grouped || !point;
        } else {
            if (c == '%') percent = true;
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++literal;
        }
    }
    if (format.date) return literal + (names ? 7 : 0);
    double shown = std::fabs(v) * (percent ? 100 : 1);
    std::size_t digits = 1;
    while (shown >= 10 && digits < kMaxColumnCharacters) {
        shown /= 10;
        ++digits;
    }
    digits = std::max(digits, whole_places);
    return literal + digits + (grouped ? (digits - 1) / 3 : 0) + (decimals > 0 ? decimals + 1 : 0) + (sign ? 1 : 0);
}

// The characters cell (row, col) shows, as the writer writes it, where it
// may be more than `known`: a text of no more bytes than that has no more
// characters either, and is not counted. A number with its source's format
// is counted as that format shows it.
std::size_t cell_characters(const TableView& t, std::size_t row, std::size_t col, std::size_t known,
                            std::string& scratch) {
    const CellKind kind = t.kind(row, col);
    if (kind >= CellKind::Whole && kind <= CellKind::DateTime && !t.number_formats().empty()) {
        const FormatId id = t.number_format(row, col);
        if (id != kNoFormat) {
            const NumberFormat& format = t.number_formats().get(id);
            const double v = kind == CellKind::Whole     ? static_cast<double>(t.whole(row, col))
                             : kind == CellKind::Decimal ? t.decimal(row, col)
                                                         : t.datetime(row, col).days;
            const bool as_text = kind == CellKind::Whole && !(std::fabs(v) < static_cast<double>(kMaxExactWhole));
            if (std::isfinite(v) && !as_text && (kind != CellKind::DateTime || format.date))
                return formatted_characters(format, v);
        }
    }
    switch (kind) {
        case CellKind::Empty: return 0;
        case CellKind::Text: {
            const std::string_view text = t.text(row, col);
            return text.size() <= known ? 0 : characters(text, kMaxColumnCharacters);
        }
        case CellKind::Whole: {
            const std::int64_t v = t.whole(row, col);
            scratch.clear();
            append_whole_text(v, scratch);
            // Beyond 2^53 the digits are written as a text, shown whole.
            return v > -kMaxExactWhole && v < kMaxExactWhole ? general_characters(scratch.size()) : scratch.size();
        }
        case CellKind::Decimal: return decimal_characters(t.decimal(row, col));
        case CellKind::DateTime: return datetime_characters(t.datetime(row, col), scratch);
        case CellKind::Boolean: return t.boolean(row, col) ? 4 : 5;
    }
    return 0;
}

// A label in bold is about a tenth wider than in the regular font.
std::size_t header_characters(std::string_view label) {
    const std::size_t plain = characters(label, kMaxColumnCharacters);
    return (plain * 11 + 9) / 10 + kFilterButtonCharacters;
}

// Calls `visit(row)` for each sampled row, in order. Past the first rows
// the sample is taken in runs of consecutive rows: a table is stored by
// column, and rows looked at one by one far apart would each cost a few
// cache misses, several times the cost of reading them in a run.
template <typename Visit>
void for_sample_rows(std::size_t rows, Visit visit) {
    if (rows <= kSampleRows) {
        for (std::size_t r = 0; r < rows; ++r) visit(r);
        return;
    }
    for (std::size_t r = 0; r < kSampleHeadRows; ++r) visit(r);
    // The runs end at equal steps over the rest, the last on the last row;
    // a step is longer than a run, since the rest exceeds the runs' rows.
    constexpr std::size_t runs = (kSampleRows - kSampleHeadRows) / kSampleRunRows;
    const std::size_t rest = rows - kSampleHeadRows;
    for (std::size_t i = 1; i <= runs; ++i) {
        const std::size_t end = kSampleHeadRows + i * rest / runs;
        for (std::size_t r = end - kSampleRunRows; r < end; ++r) visit(r);
    }
}

}  // namespace

std::size_t column_characters(const TableView& table, std::size_t col) {
    std::size_t widest = header_characters(table.column_label(col));
    std::string scratch;
    // Once the column is as wide as it may be, no cell can change it.
    for_sample_rows(table.row_count(), [&](std::size_t row) {
        if (widest < kMaxColumnCharacters) widest = std::max(widest, cell_characters(table, row, col, widest, scratch));
    });
    return std::min(widest, kMaxColumnCharacters);
}

double width_for_characters(std::size_t characters) {
    constexpr double kDigitPixels = 7, kPaddingPixels = 5;
    const double pixels = static_cast<double>(characters) * kDigitPixels + kPaddingPixels;
    return std::floor(pixels / kDigitPixels * 256) / 256;
}

std::vector<double> column_widths(const TableView& table) {
    std::vector<double> widths;
    widths.reserve(table.column_count());
    for (std::size_t c = 0; c < table.column_count(); ++c) widths.push_back(width_for_characters(column_characters(table, c)));
    return widths;
}

}  // namespace brelvo
