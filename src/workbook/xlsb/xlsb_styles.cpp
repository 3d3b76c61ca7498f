#include "workbook/xlsb/xlsb_styles.hpp"

#include <optional>
#include <unordered_map>

#include "workbook/cells/number_format.hpp"
#include "workbook/xlsb/biff12_records.hpp"

namespace brelvo {

StyleFormats read_xlsb_style_formats(const ZipPackage& package, const std::string& part, NumberFormats& formats) {
    StyleFormats styles;
    if (part.empty() || !package.has(part)) return styles;
    read_part(package, part, [&](PartStream& stream) {
        xlsb::RecordReader records(stream, stream.size_hint(), part);
        xlsb::Record r;
        // format id -> the part's own format, which counts over a built-in
        // one of the same number
        std::unordered_map<int, std::optional<NumberFormat>> custom;
        std::unordered_map<int, FormatId> kept;  // format id -> its id in `formats`
        bool in_cell_xfs = false;
        std::string code;
        while (records.next(r)) {
            xlsb::Fields f(r.data);
            if (r.type == xlsb::kFmt) {
                std::uint16_t id = 0;
                code.clear();
                if (!f.u16(id) || !f.wide_string(code)) xlsb::damaged_part(part);
                custom[id] = coded_number_format(code);
            } else if (r.type == xlsb::kBeginCellXfs) {
                in_cell_xfs = true;
            } else if (r.type == xlsb::kEndCellXfs) {
                in_cell_xfs = false;
            } else if (r.type == xlsb::kXf && in_cell_xfs) {
                // The cell formats' list is the only one cells refer to; the
                // cell styles' list (BrtXF too) comes before it.
                std::uint16_t parent = 0, id = 0;
                if (!f.u16(parent) || !f.u16(id)) xlsb::damaged_part(part);
                const auto it = custom.find(id);
                const bool date = it != custom.end() ? it->second && it->second->date : is_date_format_id(id);
                auto [at, added] = kept.try_emplace(id, kNoFormat);
                if (added) {
                    const std::optional<NumberFormat> format = it != custom.end() ? it->second : builtin_number_format(id);
                    if (format) at->second = formats.add(*format);
                }
                styles.push(date, at->second);
            }
        }
    });
    return styles;
}

}  // namespace brelvo
