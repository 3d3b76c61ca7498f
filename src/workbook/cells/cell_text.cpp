#include "workbook/cells/cell_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <variant>

namespace brelvo {
namespace {

// Days from 1970-01-01 to the given civil date (Howard Hinnant's algorithm).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
}

// 1899-12-30, the origin of DateTime::days, counted from 1970-01-01.
constexpr std::int64_t kOriginFromUnix = -25569;
constexpr std::int64_t kMicrosPerDay = 86'400'000'000LL;

}  // namespace

CivilTime to_civil(DateTime v) {
    // Clamp to a range the calendar arithmetic handles (years -9999..9999 or so).
    double days = v.days;
    if (!std::isfinite(days)) days = 0.0;
    if (days > 3.0e6) days = 3.0e6;
    if (days < -3.0e6) days = -3.0e6;
    // The day and its fraction apart: the fraction alone scales to
    // microseconds without losing a digit, while the whole count times
    // 86,400,000,000 would round by up to half a microsecond more and
    // turn 18:40:45.340 into 45.340001.
    const double whole = std::floor(days);
    std::int64_t day = static_cast<std::int64_t>(whole);
    std::int64_t rest = std::llround((days - whole) * static_cast<double>(kMicrosPerDay));
    if (rest >= kMicrosPerDay) {
        rest -= kMicrosPerDay;
        ++day;
    }
    std::int64_t y;
    unsigned m, d;
    civil_from_days(day + kOriginFromUnix, y, m, d);
    CivilTime c{};
    c.year = static_cast<int>(y);
    c.month = static_cast<int>(m);
    c.day = static_cast<int>(d);
    c.microsecond = static_cast<int>(rest % 1'000'000);
    rest /= 1'000'000;
    c.second = static_cast<int>(rest % 60);
    rest /= 60;
    c.minute = static_cast<int>(rest % 60);
    c.hour = static_cast<int>(rest / 60);
    return c;
}

DateTime from_civil(int year, int month, int day, int hour, int minute, double second) {
    const std::int64_t days = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kOriginFromUnix;
    return DateTime{static_cast<double>(days) + (hour * 3600.0 + minute * 60.0 + second) / 86400.0};
}

void append_whole_text(std::int64_t v, std::string& out) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

void append_decimal_text(double v, std::string& out) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

void append_datetime_text(DateTime v, std::string& out) {
    const CivilTime c = to_civil(v);
    char buf[48];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                          c.second);
    if (c.microsecond != 0) n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), ".%06d", c.microsecond);
    out.append(buf, static_cast<std::size_t>(n));
}

void append_cell_text(const CellValue& value, std::string& out) {
    switch (kind_of(value)) {
        case CellKind::Empty: break;
        case CellKind::Text: out += std::get<std::string>(value); break;
        case CellKind::Whole: append_whole_text(std::get<std::int64_t>(value), out); break;
        case CellKind::Decimal: append_decimal_text(std::get<double>(value), out); break;
        case CellKind::DateTime: append_datetime_text(std::get<DateTime>(value), out); break;
        case CellKind::Boolean: out += std::get<bool>(value) ? "TRUE" : "FALSE"; break;
    }
}

void append_cell_text(const TableView& t, std::size_t row, std::size_t col, std::string& out) {
    switch (t.kind(row, col)) {
        case CellKind::Empty: break;
        case CellKind::Text: out += t.text(row, col); break;
        case CellKind::Whole: append_whole_text(t.whole(row, col), out); break;
        case CellKind::Decimal: append_decimal_text(t.decimal(row, col), out); break;
        case CellKind::DateTime: append_datetime_text(t.datetime(row, col), out); break;
        case CellKind::Boolean: out += t.boolean(row, col) ? "TRUE" : "FALSE"; break;
    }
}

std::string cell_text(const CellValue& value) {
    std::string s;
    append_cell_text(value, s);
    return s;
}

}  // namespace brelvo
