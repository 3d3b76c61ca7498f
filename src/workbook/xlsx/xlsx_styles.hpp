#pragma once
// The styles part, as far as reading values needs it: the number format of
// each cell style (an index into cellXfs, the `s` of a cell), whether it
// shows numbers as dates or times, and the format the cell keeps.

#include <cstdint>
#include <string>
#include <vector>

#include "workbook/package/zip_package.hpp"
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

/// Reads the styles part `part` (nothing when `part` is empty); the number
/// formats its cell styles use go into `formats`.
StyleFormats read_style_formats(const ZipPackage& package, const std::string& part, NumberFormats& formats);

}  // namespace brelvo
