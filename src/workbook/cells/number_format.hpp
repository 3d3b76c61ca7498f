#pragma once
// Whether a cell's number format shows its number as a date or a time: that
// is what makes a stored serial number a date-time rather than a number.

#include <optional>
#include <string_view>

#include "workbook/table/number_formats.hpp"

namespace brelvo {

/// Whether built-in format `id` is a date or time format: 14-22 and 45-47,
/// and the locale-specific (East Asian) ids 27-36 and 50-58 that Excel maps
/// to date formats.
bool is_date_format_id(int id);

/// Whether the format code has a date or time token (y m d h s, AM/PM, A/P,
/// elapsed [h] [m] [s]) outside quoted texts, other brackets ([Red],
/// [$-409], conditions), backslash escapes and the `_x` / `*x` fill
/// characters.
bool is_date_format_code(std::string_view code);

/// The format kept for a cell of built-in format `id`: nullopt for General
/// (0) and for the ids whose look is not known (those a file must define).
std::optional<NumberFormat> builtin_number_format(int id);

/// The format kept for a cell whose format is `code`, a file's own: nullopt
/// for an empty code and for General, which is how a result shows numbers
/// anyway.
std::optional<NumberFormat> coded_number_format(std::string_view code);

}  // namespace brelvo
