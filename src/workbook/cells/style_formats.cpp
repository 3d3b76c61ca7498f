#include "workbook/cells/style_formats.hpp"

#include "workbook/cells/number_format.hpp"

namespace brelvo {

void StyleFormatsBuilder::define(int id, std::string_view code) { defined_[id] = coded_number_format(code); }

StyleFormats StyleFormatsBuilder::finish() {
    StyleFormats styles;
    std::unordered_map<int, std::pair<bool, FormatId>> known;  // format id -> (date, kept id)
    for (const int id : styles_) {
        auto [it, added] = known.try_emplace(id);
        if (added) {
            const auto own = defined_.find(id);
            const std::optional<NumberFormat> format = own != defined_.end() ? own->second : builtin_number_format(id);
            const bool date = own != defined_.end() ? format && format->date : is_date_format_id(id);
            it->second = {date, format ? formats_.add(*format) : kNoFormat};
        }
        styles.push(it->second.first, it->second.second);
    }
    return styles;
}

}  // namespace brelvo
