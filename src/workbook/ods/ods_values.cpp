#include "workbook/ods/ods_values.hpp"

#include <charconv>
#include <cmath>
#include <span>

#include "workbook/cells/excel_dates.hpp"
#include "workbook/cells/plain_decimal.hpp"

namespace brelvo {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// One component of a duration: digits with an optional fraction, then its
// designator letter.
bool take_component(std::string_view& s, double& value, char& designator) {
    std::size_t i = 0;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.')) ++i;
    if (i == 0 || i == s.size()) return false;
    const auto res = std::from_chars(s.data(), s.data() + i, value);
    if (res.ec != std::errc() || res.ptr != s.data() + i) return false;
    designator = s[i];
    s.remove_prefix(i + 1);
    return true;
}

}  // namespace

bool parse_ods_number(std::string_view text, double& out) {
    std::string_view s = trim(text);
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    // LibreOffice's own spelling of nearly every value, read without from_chars.
    if (PlainDecimal plain; parse_plain_decimal(s, plain)) {
        out = plain.value();
        return true;
    }
    const auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size() && std::isfinite(out);
}

bool parse_ods_duration(std::string_view text, double& days) {
    std::string_view s = trim(text);
    const bool negative = !s.empty() && s[0] == '-';
    if (negative) s.remove_prefix(1);
    if (s.empty() || s[0] != 'P') return false;
    s.remove_prefix(1);
    // Summed in seconds, then divided once, as a time of day is everywhere
    // else: the same moment gets the same double whatever format held it.
    double days_part = 0.0, seconds = 0.0;
    bool any = false, in_time = false;
    int last = -1;  // the designators must come in order, each once
    while (!s.empty()) {
        if (s[0] == 'T') {
            if (in_time) return false;
            in_time = true;
            s.remove_prefix(1);
            continue;
        }
        double v;
        char d;
        if (!take_component(s, v, d)) return false;
        int order;
        double scale;
        if (!in_time && d == 'D') order = 0, scale = 0.0;
        else if (in_time && d == 'H') order = 1, scale = 3600.0;
        else if (in_time && d == 'M') order = 2, scale = 60.0;
        else if (in_time && d == 'S') order = 3, scale = 1.0;
        else return false;
        if (order <= last) return false;
        last = order;
        if (order == 0) days_part = v;
        else seconds += v * scale;
        any = true;
    }
    const double total = days_part + seconds / 86400.0;
    if (!any || !std::isfinite(total)) return false;
    days = negative ? -total : total;
    return true;
}

DateTime ods_duration_moment(double days, DateTime null_date) {
    constexpr double k1904 = 1462.0;  // 1904-01-01 as a DateTime
    // The duration's text gives its own digits (microseconds, when
    // LibreOffice wrote them): nothing is rounded away.
    if (null_date.days == 0.0) return serial_to_datetime(days, false, SerialPrecision::AsStored);
    if (null_date.days == k1904) return serial_to_datetime(days, true, SerialPrecision::AsStored);
    if (days >= 0.0 && days < 1.0) return DateTime{days};
    return DateTime{null_date.days + days};
}

bool parse_ods_boolean(std::string_view text, bool& out) {
    const std::string_view s = trim(text);
    if (s == "true" || s == "1") return out = true, true;
    if (s == "false" || s == "0") return out = false, true;
    return false;
}

bool is_boolean_name(std::string_view shown, bool value) {
    static constexpr std::string_view kTrue[] = {"TRUE", "VERO", "WAHR", "VRAI", "VERDADERO", "VERDADEIRO", "WAAR"};
    static constexpr std::string_view kFalse[] = {"FALSE", "FALSO", "FALSCH", "FAUX", "ONWAAR"};
    for (std::string_view name : value ? std::span<const std::string_view>(kTrue) : std::span<const std::string_view>(kFalse)) {
        if (shown == name) return true;
    }
    return false;
}

}  // namespace brelvo
