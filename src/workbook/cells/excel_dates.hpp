#pragma once
// Conversion of the dates stored in workbooks to DateTime (true calendar
// days since 1899-12-30).

#include <string_view>

#include "workbook/cell_value.hpp"

namespace brelvo {

/// Milliseconds in a day: the resolution Excel keeps a date-time at.
inline constexpr double kMillisecondsPerDay = 86'400'000.0;

/// `days` rounded to the nearest millisecond. A serial stored as a double
/// carries noise below it (40298.7783025463 is 18:40:45.340 and 0.28
/// microseconds), which would otherwise show in the date-time's text.
double round_to_millisecond(double days);

/// How finely a serial is taken.
enum class SerialPrecision {
    Millisecond,  ///< a stored double, rounded as Excel keeps it
    AsStored,     ///< a value whose text spelled its own precision (an .ods duration)
};

/// The moment of Excel serial number `serial`, to the millisecond unless
/// `precision` says otherwise.
///
/// 1900 system: serials from 61 on are already true days since 1899-12-30;
/// serials 1 to 59 (1900-01-01 to 1900-02-28) count the fictitious
/// 29 February 1900 that Excel inserts after them, so they are one day late:
/// they get +1. Serial 60 is that fictitious 29 February: it is read as
/// 28 February 1900 (same time of day), the last real day it follows, so it
/// never turns into a March date. A serial in [0, 1) is a time of day alone
/// and stays on 1899-12-30, as do negative serials (not valid Excel dates).
///
/// 1904 system: serial 0 is 1904-01-01, so the value is serial + 1462 days;
/// again a serial in [0, 1) is a time of day alone, on 1899-12-30.
DateTime serial_to_datetime(double serial, bool date1904,
                            SerialPrecision precision = SerialPrecision::Millisecond);

/// Parses an ISO 8601 date, date-time or time ("2024-01-31",
/// "2024-01-31T10:20:30.5Z", "10:20:30"); a time zone suffix is dropped.
/// False when `text` is not such a value.
bool parse_iso_datetime(std::string_view text, DateTime& out);

}  // namespace brelvo
