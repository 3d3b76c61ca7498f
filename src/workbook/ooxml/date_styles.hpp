#pragma once
// Which cell styles of a workbook show numbers as dates or times: all a
// reader of values needs of the styles part, whether it is XML (.xlsx) or
// BIFF12 records (.xlsb). A cell's style is its index into the cellXfs list.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brelvo {

class DateStyles {
public:
    /// Whether cell style `index` has a date or time number format.
    bool is_date(std::size_t index) const { return index < date_.size() && date_[index] != 0; }
    void push(bool date) { date_.push_back(date ? 1 : 0); }

private:
    std::vector<std::uint8_t> date_;
};

}  // namespace brelvo
