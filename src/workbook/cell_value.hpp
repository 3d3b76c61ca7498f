#pragma once
// The typed value of one cell.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace brelvo {

/// A point in time, counted in days (with the time of day as the fraction)
/// since 1899-12-30 00:00 in the proleptic Gregorian calendar. This is the
/// calendar's true day count: the 1900 system's fictitious 29 February 1900
/// and the 1904 system's offset are removed by the reader, so the same moment
/// has the same value whatever program or date system wrote it.
struct DateTime {
    double days = 0.0;
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

/// The empty cell (blank, or a missing value).
struct Empty {
    friend bool operator==(const Empty&, const Empty&) = default;
};

/// The value of one cell with its own type. A text is held by value here;
/// tables store cells compactly and hand out text as views (see SheetTable).
using CellValue = std::variant<Empty, std::string, std::int64_t, double, DateTime, bool>;

/// The type of a cell, in the order of the CellValue alternatives.
enum class CellKind : std::uint8_t { Empty = 0, Text = 1, Whole = 2, Decimal = 3, DateTime = 4, Boolean = 5 };

inline CellKind kind_of(const CellValue& v) { return static_cast<CellKind>(v.index()); }

}  // namespace brelvo
