// Serials to date-times: the two date systems, the fictitious 29 February
// 1900, times alone, and the millisecond Excel keeps a date-time to.

#include "workbook/cells/excel_dates.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "workbook/cells/cell_text.hpp"

namespace brelvo {
namespace {

TEST(SerialToDateTime, ShowsTheMomentToTheMillisecond) {
    const struct {
        double serial;
        bool date1904;
        const char* text;
    } cases[] = {
        {45322.0, false, "2024-01-31 00:00:00"},
        {59.0, false, "1900-02-28 00:00:00"},
        {60.0, false, "1900-02-28 00:00:00"},  // the fictitious 29 February
        {61.0, false, "1900-03-01 00:00:00"},
        {0.5, false, "1899-12-30 12:00:00"},
        {0.0, true, "1899-12-30 00:00:00"},
        {1.25, true, "1904-01-02 06:00:00"},
        // 45.34000028 s: the double's noise under the millisecond is gone
        {40298.7783025463, false, "2010-04-30 18:40:45.340000"},
        {40298.7783025463, true, "2014-05-01 18:40:45.340000"},
        // a millisecond is kept, and half of one rounds to the next
        {45322.0 + 1.0 / 86'400'000.0, false, "2024-01-31 00:00:00.001000"},
        {45322.0 + 1.5 / 86'400'000.0, false, "2024-01-31 00:00:00.002000"},
        {0.25 + 0.4 / 86'400'000.0, false, "1899-12-30 06:00:00"},
        // a time a hair short of midnight is the next day's midnight
        {0.99999999999, false, "1900-01-01 00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.serial) + (c.date1904 ? " (1904)" : ""));
        EXPECT_EQ(cell_text(serial_to_datetime(c.serial, c.date1904)), c.text);
    }
}

TEST(SerialToDateTime, ValuesWithoutMillisecondsPassUnchanged) {
    EXPECT_EQ(serial_to_datetime(1e300, false).days, 1e300);
    EXPECT_TRUE(std::isinf(serial_to_datetime(std::numeric_limits<double>::infinity(), false).days));
    EXPECT_TRUE(std::isnan(serial_to_datetime(std::numeric_limits<double>::quiet_NaN(), false).days));
}

}  // namespace
}  // namespace brelvo
