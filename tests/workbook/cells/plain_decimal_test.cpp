// The plain decimal spelling read without from_chars must give exactly
// from_chars' double, and must leave every other spelling to it.

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "workbook/cells/plain_decimal.hpp"

namespace brelvo {
namespace {

double from_chars_value(const std::string& s) {
    double v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    EXPECT_TRUE(res.ec == std::errc() && res.ptr == s.data() + s.size()) << s;
    return v;
}

void expect_same_double(const std::string& s) {
    PlainDecimal d;
    ASSERT_TRUE(parse_plain_decimal(s, d)) << s;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(d.value()), std::bit_cast<std::uint64_t>(from_chars_value(s))) << s;
}

TEST(PlainDecimal, SpellingsItTakesAndLeaves) {
    struct Case {
        const char* text;
        bool plain;
        std::int64_t digits;
        unsigned scale;
        bool negative;
    };
    const Case cases[] = {
        {"0", true, 0, 0, false},
        {"42", true, 42, 0, false},
        {"-42", true, 42, 0, true},
        {"1437.03", true, 143703, 2, false},
        {"-0.0", true, 0, 1, true},
        {"007.50", true, 750, 2, false},
        {"999999999999999", true, 999999999999999, 0, false},  // 15 digits
        {"9999999999.99999", true, 999999999999999, 5, false},
        {"1234567890123456", false, 0, 0, false},  // 16 digits: beyond what is surely exact
        {"1.234567890123456", false, 0, 0, false},
        {"", false, 0, 0, false},
        {"-", false, 0, 0, false},
        {".5", false, 0, 0, false},
        {"5.", false, 0, 0, false},
        {"+5", false, 0, 0, false},
        {"1e3", false, 0, 0, false},
        {"1.5E-3", false, 0, 0, false},
        {" 12", false, 0, 0, false},
        {"12 ", false, 0, 0, false},
        {"1.2.3", false, 0, 0, false},
        {"--1", false, 0, 0, false},
        {"0x10", false, 0, 0, false},
        {"inf", false, 0, 0, false},
        {"1,5", false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PlainDecimal d;
        ASSERT_EQ(parse_plain_decimal(c.text, d), c.plain);
        if (!c.plain) continue;
        EXPECT_EQ(d.digits, c.digits);
        EXPECT_EQ(d.scale, c.scale);
        EXPECT_EQ(d.negative, c.negative);
        expect_same_double(c.text);
    }
    PlainDecimal d;
    ASSERT_TRUE(parse_plain_decimal("-0", d));
    EXPECT_TRUE(std::signbit(d.value()));  // as from_chars: minus zero
    EXPECT_EQ(d.whole(), 0);
}

// Every length, point position and sign, with digits from a fixed seed, and
// the values where rounding is hardest: many digits after the point.
TEST(PlainDecimal, GivesFromCharsDoubleForEverySpelling) {
    std::mt19937_64 random(20261217);
    std::uniform_int_distribution<int> digit(0, 9);
    for (int round = 0; round < 20000; ++round) {
        const int length = 1 + round % 15;
        std::string digits;
        for (int i = 0; i < length; ++i) digits += static_cast<char>('0' + digit(random));
        const int point = static_cast<int>(random() % static_cast<unsigned>(length));  // 0: no point
        std::string text = (random() & 1) ? "-" : "";
        text += point == 0 ? digits : digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
        expect_same_double(text);
        if (HasFailure()) return;
    }
    for (const char* hard : {"0.1", "0.3", "2.675", "1.005", "0.00000000000001", "999999999999.999", "0.30000000000000",
                             "8.98846567431157", "4503599627370.49"}) {
        expect_same_double(hard);
    }
}

}  // namespace
}  // namespace brelvo
