#include "workbook/cells/number_format.hpp"

#include <cctype>
#include <iterator>
#include <string>

namespace brelvo {
namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// "[h]", "[mm]", "[ss]" and the like: elapsed time, which is a time format.
bool is_elapsed_bracket(std::string_view inside) {
    if (inside.empty()) return false;
    const char first = lower(inside[0]);
    if (first != 'h' && first != 'm' && first != 's') return false;
    for (char c : inside) {
        if (lower(c) != first) return false;
    }
    return true;
}

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (lower(s[i]) != lower(prefix[i])) return false;
    }
    return true;
}

}  // namespace

bool is_date_format_id(int id) {
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

bool is_date_format_code(std::string_view code) {
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        switch (c) {
            case '"': {
                const auto close = code.find('"', i + 1);
                if (close == std::string_view::npos) return false;
                i = close;
                continue;
            }
            case '\\':
            case '_':
            case '*': ++i; continue;  // the next character is literal (or a fill)
            case '[': {
                const auto close = code.find(']', i + 1);
                if (close == std::string_view::npos) return false;
                if (is_elapsed_bracket(code.substr(i + 1, close - i - 1))) return true;
                i = close;
                continue;
            }
            default: break;
        }
        switch (lower(c)) {
            case 'y':
            case 'm':
            case 'd':
            case 'h':
            case 's': return true;
            case 'a':
                if (starts_with_nocase(code.substr(i), "am/pm") || starts_with_nocase(code.substr(i), "a/p")) return true;
                break;
            default: break;
        }
    }
    return false;
}

namespace {

// The codes of the built-in formats as Excel defines them for en-US; a
// worksheet that uses one by number shows it in its reader's locale.
constexpr std::string_view kBuiltinCodes[] = {
    "General", "0", "0.00", "#,##0", "#,##0.00",
    "\"$\"#,##0_);\\(\"$\"#,##0\\)", "\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)",
    "\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)", "\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)",
    "0%", "0.00%", "0.00E+00", "# ?/?", "# ?" "?/??",
    "mm-dd-yy", "d-mmm-yy", "d-mmm", "mmm-yy", "h:mm AM/PM", "h:mm:ss AM/PM", "h:mm", "h:mm:ss", "m/d/yy h:mm",
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},  // 23-36: East Asian, locale-bound
    "#,##0 ;(#,##0)", "#,##0 ;[Red](#,##0)", "#,##0.00;(#,##0.00)", "#,##0.00;[Red](#,##0.00)",
    "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)",
    "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)",
    "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)",
    "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)",
    "mm:ss", "[h]:mm:ss", "mmss.0", "##0.0E+0", "@",
};

static_assert(std::size(kBuiltinCodes) == 50, "built-in formats 0-49");

bool is_general(std::string_view code) { return code.size() == 7 && starts_with_nocase(code, "general"); }

}  // namespace

std::optional<NumberFormat> builtin_number_format(int id) {
    constexpr int count = static_cast<int>(std::size(kBuiltinCodes));
    if (id <= 0 || id >= count || kBuiltinCodes[id].empty()) return std::nullopt;
    const std::string_view code = kBuiltinCodes[id];
    return NumberFormat{std::string(code), static_cast<std::uint16_t>(id), is_date_format_code(code)};
}

std::optional<NumberFormat> coded_number_format(std::string_view code) {
    if (code.empty() || is_general(code)) return std::nullopt;
    return NumberFormat{std::string(code), 0, is_date_format_code(code)};
}

}  // namespace brelvo
