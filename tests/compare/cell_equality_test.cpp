#include "compare/cell_equality.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "support/test_tables.hpp"
#include "workbook/cells/cell_text.hpp"

namespace brelvo {
namespace {

using testing::make_table;
using testing::text;

struct Case {
    const char* name;
    CellValue a, b;
    bool same;
};

// The rule, case by case; each pair is also checked the other way round.
std::vector<Case> cases() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const DateTime jan31 = from_civil(2024, 1, 31);
    const DateTime jan31_at = from_civil(2024, 1, 31, 10, 20, 30);
    return {
        // Empty.
        {"both empty", Empty{}, Empty{}, true},
        {"empty text is empty", Empty{}, text(""), true},
        {"two empty texts", text(""), text(""), true},
        {"a missing number is empty", nan, Empty{}, true},
        {"empty against zero", Empty{}, std::int64_t{0}, false},
        {"empty against a blank text", Empty{}, text(" "), false},
        // One type.
        {"equal texts", text("Vite M6"), text("Vite M6"), true},
        {"texts differ in case", text("Vite"), text("vite"), false},
        {"texts differ in a space", text("Vite "), text("Vite"), false},
        {"texts that read as the same number are still texts", text("12,5"), text("12.5"), false},
        {"equal whole numbers", std::int64_t{42}, std::int64_t{42}, true},
        {"different whole numbers", std::int64_t{42}, std::int64_t{43}, false},
        {"equal decimals", 0.12, 0.12, true},
        {"different decimals", 3.8, 3.9, false},
        {"whole and decimal equal as numbers", std::int64_t{3}, 3.0, true},
        {"whole and decimal not equal", std::int64_t{3}, 3.5, false},
        {"whole beyond 2^53 against its rounded double", std::int64_t{9007199254740993}, 9007199254740992.0, false},
        {"equal dates", jan31, jan31, true},
        {"dates a millisecond apart", jan31, DateTime{jan31.days + 1.0 / 86'400'000}, false},
        {"dates within half a millisecond", jan31, DateTime{jan31.days + 0.2 / 86'400'000}, true},
        {"equal booleans", true, true, true},
        {"different booleans", true, false, false},
        // Across types without a text: always different.
        {"number against date", 45322.0, jan31, false},
        {"boolean against number", true, std::int64_t{1}, false},
        // Text read as a number.
        {"plain digits", text("1234"), std::int64_t{1234}, true},
        {"trimmed", text("  1234 "), std::int64_t{1234}, true},
        {"sign", text("-7"), std::int64_t{-7}, true},
        {"plus sign", text("+7"), std::int64_t{7}, true},
        {"decimal point", text("1234.5"), 1234.5, true},
        {"decimal comma", text("1234,5"), 1234.5, true},
        {"dot thousands, comma decimals", text("1.234,5"), 1234.5, true},
        {"comma thousands, dot decimals", text("1,234.5"), 1234.5, true},
        {"several groups", text("-1.234.567,25"), -1234567.25, true},
        {"1.234 as a decimal", text("1.234"), 1.234, true},
        {"1.234 as thousands", text("1.234"), std::int64_t{1234}, true},
        {"1,234 as thousands", text("1,234"), std::int64_t{1234}, true},
        {"a trailing zero fraction is whole", text("12,00"), std::int64_t{12}, true},
        {"decimal comma with trailing zero", text("0,10"), 0.1, true},
        {"another value", text("12,5"), 12.6, false},
        {"groups not of three", text("1.23,5"), 123.5, false},
        {"a first group of four", text("1234.567,5"), 1234567.5, false},
        {"two decimal separators", text("1,2,3"), 1.23, false},
        {"exponent form is not a form", text("1e3"), std::int64_t{1000}, false},
        {"currency sign", text("12,50 €"), 12.5, false},
        {"no digits before the point", text(",5"), 0.5, false},
        {"nothing after the point", text("12,"), std::int64_t{12}, false},
        {"too large for a whole number", text("99999999999999999999"), std::int64_t{-1}, false},
        {"zero with a minus sign", text("-0"), std::int64_t{0}, true},
        {"a number text is not a date", text("45322"), jan31, false},
        // Text read as a date-time.
        {"ISO date", text("2024-01-31"), jan31, true},
        {"ISO date trimmed", text(" 2024-01-31 "), jan31, true},
        {"Italian date", text("31/01/2024"), jan31, true},
        {"ISO date and time", text("2024-01-31 10:20:30"), jan31_at, true},
        {"ISO with T", text("2024-01-31T10:20:30"), jan31_at, true},
        {"Italian date and time", text("31/01/2024 10:20:30"), jan31_at, true},
        {"minutes only", text("31/01/2024 10:20"), from_civil(2024, 1, 31, 10, 20), true},
        {"a date is not a moment later that day", text("2024-01-31"), jan31_at, false},
        {"another day", text("30/01/2024"), jan31, false},
        {"day first, not month first", text("01/31/2024"), jan31, false},
        {"impossible day", text("2023-02-29"), from_civil(2023, 3, 1), false},
        {"leap day", text("29/02/2024"), from_civil(2024, 2, 29), true},
        {"T does not join the Italian form", text("31/01/2024T10:20"), from_civil(2024, 1, 31, 10, 20), false},
        {"one-digit day", text("1/02/2024"), from_civil(2024, 2, 1), false},
        {"hour out of range", text("2024-01-31 24:00"), from_civil(2024, 2, 1), false},
        {"a date text is not a number", text("2024-01-31"), 45322.0, false},
        // Text read as a boolean.
        {"TRUE", text("TRUE"), true, true},
        {"vero in any case", text("vErO"), true, true},
        {"FALSO", text("FALSO"), false, true},
        {"false", text("false"), false, true},
        {"the other truth", text("VERO"), false, false},
        {"1 is not a boolean", text("1"), true, false},
        {"SI is not a boolean", text("SI"), true, false},
    };
}

TEST(SameCell, FollowsTheRuleInBothDirections) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const SheetTable a = make_table({"A"}, {{c.a}});
        const SheetTable b = make_table({"B"}, {{c.b}});
        EXPECT_EQ(same_cell(a, 0, 0, b, 0, 0), c.same);
        EXPECT_EQ(same_cell(b, 0, 0, a, 0, 0), c.same);
    }
}

TEST(SameCell, ReadsTheCellsItIsGiven) {
    // Different rows and columns of the two tables: the positions are not mixed up.
    const SheetTable a = make_table({"X", "Y"}, {{text("a"), std::int64_t{1}}, {text("b"), std::int64_t{2}}});
    const SheetTable b = make_table({"Y"}, {{text("2")}, {text("1")}});
    EXPECT_TRUE(same_cell(a, 0, 1, b, 1, 0));
    EXPECT_TRUE(same_cell(a, 1, 1, b, 0, 0));
    EXPECT_FALSE(same_cell(a, 0, 1, b, 0, 0));
}

}  // namespace
}  // namespace brelvo
