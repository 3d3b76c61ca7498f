#include "workbook/cells/excel_dates.hpp"

#include <charconv>
#include <cmath>

#include "workbook/cells/cell_text.hpp"

namespace brelvo {

double round_to_millisecond(double days) {
    // Beyond this the double holds no milliseconds to round to.
    constexpr double kMillisecondsHeld = 1e8;
    if (!(std::fabs(days) < kMillisecondsHeld)) return days;
    return std::round(days * kMillisecondsPerDay) / kMillisecondsPerDay;
}

DateTime serial_to_datetime(double serial, bool date1904, SerialPrecision precision) {
    if (precision == SerialPrecision::Millisecond) serial = round_to_millisecond(serial);
    if (serial >= 0.0 && serial < 1.0) return DateTime{serial};
    if (date1904) return DateTime{serial + 1462.0};
    if (serial >= 1.0 && serial < 60.0) return DateTime{serial + 1.0};
    // Serial 60 (the fictitious 29 February) lands on day 60, 28 February;
    // from 61 on serials are true days.
    return DateTime{serial};
}

namespace {

bool take_int(std::string_view& s, std::size_t digits, int& out) {
    if (s.size() < digits) return false;
    int v = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    s.remove_prefix(digits);
    return true;
}

bool take_char(std::string_view& s, char c) {
    if (s.empty() || s[0] != c) return false;
    s.remove_prefix(1);
    return true;
}

bool parse_time(std::string_view& s, int& h, int& mi, double& sec) {
    int whole_sec = 0;
    if (!take_int(s, 2, h) || !take_char(s, ':') || !take_int(s, 2, mi)) return false;
    sec = 0.0;
    if (take_char(s, ':')) {
        if (!take_int(s, 2, whole_sec)) return false;
        sec = whole_sec;
        if (!s.empty() && (s[0] == '.' || s[0] == ',')) {
            double scale = 0.1;
            s.remove_prefix(1);
            while (!s.empty() && s[0] >= '0' && s[0] <= '9') {
                sec += (s[0] - '0') * scale;
                scale /= 10;
                s.remove_prefix(1);
            }
        }
    }
    return h <= 24 && mi < 60 && sec < 61.0;
}

bool is_zone(std::string_view s) {
    if (s.empty()) return true;
    if (s == "Z" || s == "z") return true;
    if (s[0] != '+' && s[0] != '-') return false;
    s.remove_prefix(1);
    int h = 0, m = 0;
    if (!take_int(s, 2, h)) return false;
    take_char(s, ':');
    if (!s.empty() && !take_int(s, 2, m)) return false;
    return s.empty();
}

}  // namespace

bool parse_iso_datetime(std::string_view text, DateTime& out) {
    while (!text.empty() && (text.front() == ' ')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ')) text.remove_suffix(1);
    std::string_view s = text;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double sec = 0.0;
    if (s.size() >= 3 && s[2] == ':') {
        if (!parse_time(s, h, mi, sec) || !is_zone(s)) return false;
        out = DateTime{(h * 3600.0 + mi * 60.0 + sec) / 86400.0};
        return true;
    }
    if (!take_int(s, 4, y) || !take_char(s, '-') || !take_int(s, 2, mo) || !take_char(s, '-') || !take_int(s, 2, d)) {
        return false;
    }
    if (mo < 1 || mo > 12 || d < 1 || d > 31) return false;
    if (take_char(s, 'T') || take_char(s, ' ')) {
        if (!parse_time(s, h, mi, sec)) return false;
    }
    if (!is_zone(s)) return false;
    out = from_civil(y, mo, d, h, mi, sec);
    return true;
}

}  // namespace brelvo
