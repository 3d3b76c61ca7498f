#include "workbook/xlsb/xlsb_worksheet.hpp"

#include <algorithm>

#include "workbook/cells/binary_cell_values.hpp"
#include "workbook/cells/sheet_limits.hpp"
#include "workbook/failure.hpp"
#include "workbook/read_messages.hpp"
#include "workbook/xlsb/biff12_records.hpp"

namespace brelvo {
namespace {

// A row with a value takes at least this many bytes of records (a row
// header and one cell): the rows a sheet announces are believed only as far
// as its part could hold them.
constexpr std::uint64_t kMinRowBytes = 20;

class SheetCells {
public:
    SheetCells(const std::string& part, const WorksheetContext& ctx, std::uint64_t part_size, TableFiller& filler)
        : part_(part), sheet_(filler.sheet_name()), ctx_(ctx), part_size_(part_size), filler_(filler) {}

    void read(ByteSource& source) {
        xlsb::RecordReader records(source, part_size_, part_);
        xlsb::Record r;
        bool in_data = false;
        while (records.next(r)) {
            if (!in_data) {
                if (r.type == xlsb::kBeginSheetData) in_data = true;
                else if (r.type == xlsb::kWsDim) dimension(r);
                continue;
            }
            if (r.type == xlsb::kEndSheetData) return;  // the rest of the part holds no cells
            if (r.type == xlsb::kRowHdr) {
                row_header(r);
            } else if (r.type <= xlsb::kShortIsst || r.type == xlsb::kCellRString) {
                cell(r);
            }
        }
    }

private:
    [[noreturn]] void damaged() const { xlsb::damaged_part(part_); }

    // The used range (first row, last row, first and last column), only to
    // reserve room for the rows.
    void dimension(const xlsb::Record& r) {
        xlsb::Fields f(r.data);
        std::uint32_t first = 0, last = 0;
        if (!f.u32(first) || !f.u32(last) || last < 1) return;
        const std::uint64_t rows = std::min<std::uint64_t>(last, kWorksheetMaxDataRows);
        filler_.set_rows_hint(static_cast<std::size_t>(std::min(rows, part_size_ / kMinRowBytes)));
    }

    void row_header(const xlsb::Record& r) {
        xlsb::Fields f(r.data);
        std::uint32_t rw = 0;
        if (!f.u32(rw) || rw >= kWorksheetMaxRows) damaged();
        row_ = std::size_t{rw} + 1;
        next_col_ = 0;
    }

    // A short cell record has no column of its own: it is the cell after
    // the row's previous one (the first column when it opens the row).
    static bool is_short(std::uint32_t type) { return type >= xlsb::kShortBlank && type <= xlsb::kShortIsst; }

    void cell(const xlsb::Record& r) {
        xlsb::Fields f(r.data);
        std::uint32_t col = next_col_, style = 0;
        if (!is_short(r.type) && !f.u32(col)) damaged();
        if (!f.u32(style)) damaged();
        if (col >= kWorksheetMaxColumns || row_ == 0) damaged();  // a cell needs a row before it
        style &= 0x00FFFFFF;  // the high byte holds flags (phonetic display)
        next_col_ = col + 1;
        const std::size_t c = col;
        switch (r.type) {
            case xlsb::kCellBlank:
            case xlsb::kShortBlank: return;
            case xlsb::kCellRk:
            case xlsb::kShortRk: {
                std::uint32_t rk = 0;
                if (!f.u32(rk)) damaged();
                return number(c, style, rk_number(rk));
            }
            case xlsb::kCellReal:
            case xlsb::kShortReal:
            case xlsb::kFmlaNum: {
                double v = 0;
                if (!f.f64(v)) damaged();
                return number(c, style, v);
            }
            case xlsb::kCellError:
            case xlsb::kShortError:
            case xlsb::kFmlaError: {
                std::uint8_t code = 0;
                if (!f.u8(code)) damaged();
                return filler_.error(row_, c, error_value_text(code));
            }
            case xlsb::kCellBool:
            case xlsb::kShortBool:
            case xlsb::kFmlaBool: {
                std::uint8_t b = 0;
                if (!f.u8(b)) damaged();
                return filler_.boolean(row_, c, b != 0);
            }
            case xlsb::kCellSt:
            case xlsb::kShortSt:
            case xlsb::kFmlaString:
                text_.clear();
                if (!f.wide_string(text_)) damaged();
                return filler_.text(row_, c, text_);
            case xlsb::kCellRString:
                text_.clear();
                if (!f.rich_string(text_)) damaged();
                return filler_.text(row_, c, text_);
            case xlsb::kCellIsst:
            case xlsb::kShortIsst: {
                std::uint32_t index = 0;
                if (!f.u32(index)) damaged();
                if (index >= ctx_.shared_strings) throw WorkbookError(missing_shared_string_message(sheet_));
                return filler_.text_id(row_, c, static_cast<StringPool::Id>(index));
            }
            default: return;
        }
    }

    void number(std::size_t col, std::uint32_t style, double v) {
        filler_.number(row_, col, v, ctx_.styles.is_date(style), ctx_.date1904, ctx_.styles.format(style));
    }

    const std::string& part_;
    const std::string& sheet_;
    const WorksheetContext& ctx_;
    std::uint64_t part_size_;
    TableFiller& filler_;
    std::size_t row_ = 0;  // 1-based sheet row of the last row header; 0 before the first
    std::uint32_t next_col_ = 0;  // the column of a short cell record: after the row's previous cell
    std::string text_;
};

}  // namespace

void read_xlsb_worksheet(const ZipPackage& package, const std::string& part, const WorksheetContext& context,
                         TableFiller& filler) {
    // read_part reads what follows the cells too, so that the part's
    // checksum is checked before its values are trusted.
    read_part(package, part, [&](PartStream& stream) {
        read_xlsb_worksheet(stream, stream.size_hint(), part, context, filler);
    });
}

void read_xlsb_worksheet(ByteSource& source, std::uint64_t part_size, const std::string& part,
                         const WorksheetContext& context, TableFiller& filler) {
    SheetCells(part, context, part_size, filler).read(source);
}

}  // namespace brelvo
