#pragma once
// The cell formats of a written workbook: the bold header row, the three
// number formats date-times are shown with, and the number formats the
// cells keep from their source (one cell format per distinct format, and
// one per format with the changed fill). The writer registers them in the
// styles part; the worksheet's cells refer to them by index, and the column
// widths are taken from what the formats show.

#include <cstdint>
#include <string_view>
#include <vector>

namespace brelvo {

/// Number format codes of the date-time shapes. Every token of these codes
/// shows exactly as many characters as the code has for it, so a code's
/// length is the width of the date-times it shows.
inline constexpr std::string_view kDateFormat = "yyyy-mm-dd";
inline constexpr std::string_view kDateTimeFormat = "yyyy-mm-dd hh:mm:ss";
inline constexpr std::string_view kTimeOfDayFormat = "hh:mm:ss";

/// The solid fill of a changed cell (CellStyle::Changed), as RGB: the light
/// amber spreadsheet programs use for values to look at.
inline constexpr std::uint32_t kChangedFillRgb = 0xFFEB9C;

/// The cell-format (xf) indices of those formats and of the header's bold
/// text in the workbook's styles part (0 is the default format), and of the
/// same formats with the changed fill; those exist only in a workbook that
/// has changed cells (0 elsewhere).
struct CellStyles {
    std::uint32_t header = 0;
    std::uint32_t date = 0;
    std::uint32_t date_time = 0;
    std::uint32_t time_of_day = 0;
    std::uint32_t changed = 0;
    std::uint32_t changed_date = 0;
    std::uint32_t changed_date_time = 0;
    std::uint32_t changed_time_of_day = 0;
    /// By the FormatId of the sheet's table (index 0, no format, unused):
    /// the cell format of each number format, plain and with the changed
    /// fill (the latter empty in a workbook without changed cells).
    std::vector<std::uint32_t> formatted{};
    std::vector<std::uint32_t> changed_formatted{};
};

}  // namespace brelvo
