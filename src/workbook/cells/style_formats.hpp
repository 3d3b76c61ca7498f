#pragma once
// What a cell's style (its index into the file's list of cell formats: the
// `s` of an .xlsx cell, the XF index of an .xls or .xlsb cell) says about
// its number: whether it shows a date or a time, which makes a stored
// serial number a date-time, and the number format the cell keeps. Looked
// up once per cell, so one small table of both.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "workbook/table/number_formats.hpp"

namespace brelvo {

class StyleFormats {
public:
    /// Whether cell style `index` has a date or time number format.
    bool is_date(std::size_t index) const { return index < styles_.size() && (styles_[index] & kDateBit) != 0; }
    /// The format id kept for a cell of style `index` (kNoFormat for an
    /// index the part does not have).
    FormatId format(std::size_t index) const {
        return index < styles_.size() ? static_cast<FormatId>(styles_[index]) : kNoFormat;
    }
    void push(bool date, FormatId format) { styles_.push_back((date ? kDateBit : 0u) | format); }

private:
    static constexpr std::uint32_t kDateBit = 0x10000;
    std::vector<std::uint32_t> styles_;  // per style: its FormatId, and kDateBit
};

/// Builds a file's StyleFormats from its styles as they are read: the
/// number formats it spells out (id and code) and, in order, the format id
/// of each cell style. A format the file spells out is what its code says,
/// whatever its id (the ids 27-36 and 50-58 are dates only in Excel's East
/// Asian versions, and other writers use them for numbers); an id the file
/// leaves undefined has its built-in meaning. The formats cells keep go
/// into the table's list, each once.
class StyleFormatsBuilder {
public:
    explicit StyleFormatsBuilder(NumberFormats& formats) : formats_(formats) {}

    /// A format the file spells out; a later one of the same id counts.
    void define(int id, std::string_view code);
    /// The next cell style, whose number format is `format_id`.
    void add_style(int format_id) { styles_.push_back(format_id); }
    /// The styles, in the order they were added.
    StyleFormats finish();

private:
    NumberFormats& formats_;
    std::unordered_map<int, std::optional<NumberFormat>> defined_;  // nullopt: General
    std::vector<int> styles_;
};

}  // namespace brelvo
