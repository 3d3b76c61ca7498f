#include "workbook/xlsb/xlsb_styles.hpp"

#include "workbook/xlsb/biff12_records.hpp"

namespace brelvo {

StyleFormats read_xlsb_style_formats(const ZipPackage& package, const std::string& part, NumberFormats& formats) {
    if (part.empty() || !package.has(part)) return {};
    StyleFormatsBuilder builder(formats);
    read_part(package, part, [&](PartStream& stream) {
        xlsb::RecordReader records(stream, stream.size_hint(), part);
        xlsb::Record r;
        bool in_cell_xfs = false;
        std::string code;
        while (records.next(r)) {
            xlsb::Fields f(r.data);
            if (r.type == xlsb::kFmt) {
                std::uint16_t id = 0;
                code.clear();
                if (!f.u16(id) || !f.wide_string(code)) xlsb::damaged_part(part);
                builder.define(id, code);
            } else if (r.type == xlsb::kBeginCellXfs) {
                in_cell_xfs = true;
            } else if (r.type == xlsb::kEndCellXfs) {
                in_cell_xfs = false;
            } else if (r.type == xlsb::kXf && in_cell_xfs) {
                // The cell formats' list is the only one cells refer to; the
                // cell styles' list (BrtXF too) comes before it.
                std::uint16_t parent = 0, id = 0;
                if (!f.u16(parent) || !f.u16(id)) xlsb::damaged_part(part);
                builder.add_style(id);
            }
        }
    });
    return builder.finish();
}

}  // namespace brelvo
