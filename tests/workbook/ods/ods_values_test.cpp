// The values of OpenDocument cell attributes. office:value is read by a
// short path for the plain decimals LibreOffice writes and by from_chars
// for anything else: both must give the very same double.

#include "workbook/ods/ods_values.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace brelvo {
namespace {

// What office:value means, read the long way: the number from_chars reads
// from the whole text, white space around it and a leading '+' allowed.
bool reference_number(std::string_view s, double& out) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size() && std::isfinite(out);
}

void expect_as_reference(const std::string& text) {
    double got = 0, want = 0;
    const bool ok = parse_ods_number(text, got);
    ASSERT_EQ(ok, reference_number(text, want)) << text;
    if (ok) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want)) << text;
    }
}

TEST(OdsValues, NumbersReadAsFromCharsReadsThem) {
    for (const char* text :
         {"4096", "-1437.03", "0.1", "0.3", "-0", "0", "-0.0", "00012.50", "123456789012345", "12345678901234.5",
          "0.000000000000001", "1234567890123456", "0.30000000000000004", "9007199254740993", "1.", ".5", "-.5",
          "+7", " 7 ", "\t-2.25\n", "1e3", "-1E-3", "1,5", "", " ", "-", "+", "+-5", "--5", "1.2.3", "12a", "inf",
          "nan", "1e400", "0x10"}) {
        expect_as_reference(text);
    }
    // Decimals of 1 to 17 digits with the point anywhere, either sign: the
    // short path's range and past it.
    std::mt19937_64 random(20261217);
    for (int i = 0; i < 20000; ++i) {
        const int digits = 1 + static_cast<int>(random() % 17);
        std::string text = random() % 2 ? "-" : "";
        const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point && d > 0) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        expect_as_reference(text);
    }
}

}  // namespace
}  // namespace brelvo
