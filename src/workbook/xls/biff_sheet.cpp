#include "workbook/xls/biff_sheet.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "workbook/cells/binary_cell_values.hpp"
#include "workbook/cells/excel_dates.hpp"
#include "workbook/cells/sheet_limits.hpp"
#include "workbook/cells/whole_number.hpp"
#include "workbook/failure.hpp"
#include "workbook/xls/xls_messages.hpp"

namespace brelvo::biff {
namespace {

[[noreturn]] void damaged() { throw WorkbookError(kDamagedXlsMessage); }

double f64(const unsigned char* p) {
    double v;
    std::memcpy(&v, p, sizeof v);  // little-endian, as the file stores it
    return v;
}

// Puts the cells into the table as the records give them, growing the
// table to the last cell that holds a value.
class SheetCells {
public:
    SheetCells(const ChainedStream& stream, const Globals& g, SheetTable& table,
               std::vector<CellValue>& header)
        : stream_(stream), g_(g), table_(table), header_(header), pooled_(g.shared.size(), kNotPooled) {
        // The sheet's texts are mostly shared strings: room for all of them
        // at once (space a sheet leaves unused is never touched, so it
        // costs no memory), rather than growing the pool copy by copy.
        table_.strings().reserve(g.shared.size(), g.shared.byte_size());
    }

    void read(std::size_t offset) {
        RecordReader records(stream_, offset);
        Record r;
        if (!records.next(r) || r.id != kBof) damaged();
        std::uint64_t depth = 0;  // substreams within the sheet: embedded charts
        for (;;) {
            if (!records.next(r)) damaged();  // no EOF: the sheet is cut short
            if (r.id == kBof) {
                ++depth;
            } else if (r.id == kEof) {
                if (depth-- == 0) return;
            } else if (depth == 0) {
                cell(r, records);
            }
        }
    }

private:
    static constexpr StringPool::Id kNotPooled = 0xFFFFFFFF;

    void cell(const Record& r, const RecordReader& after) {
        switch (r.id) {
            case kLabelSst: return label_sst(r);
            case kLabel:
            case kRString: return label(r);
            case kNumber:
                if (r.len < 14) damaged();
                return number(u16(r.data), u16(r.data + 2), u16(r.data + 4), f64(r.data + 6));
            case kRk:
                if (r.len < 10) damaged();
                return number(u16(r.data), u16(r.data + 2), u16(r.data + 4), rk_number(u32(r.data + 6)));
            case kMulRk: return mul_rk(r);
            case kBoolErr:
                if (r.len < 8) damaged();
                if (r.data[7]) return text(u16(r.data), u16(r.data + 2), error_value_text(r.data[6]));
                return boolean(u16(r.data), u16(r.data + 2), r.data[6] != 0);
            case kFormula:
            case kFormulaBiff4: return formula(r, after);
            case kDimensions: return dimensions(r);
            default: return;
        }
    }

    void label_sst(const Record& r) {
        if (r.len < 10) damaged();
        const std::uint32_t index = u32(r.data + 6);
        if (index >= g_.shared.size()) damaged();
        const std::uint16_t row = u16(r.data), col = u16(r.data + 2);
        if (row == 0) return header_cell(col, std::string(g_.shared.get(index)));
        room(row, col);
        StringPool::Id& id = pooled_[index];
        if (id == kNotPooled) id = table_.strings().add(g_.shared.get(index));
        table_.set_text_id(row - 1, col, id);
    }

    // LABEL and RSTRING: the text in the record (RSTRING's runs after it are formatting).
    void label(const Record& r) {
        if (r.len < 8) damaged();
        ContinuedReader in(stream_, r, 6);
        text_.clear();
        const bool ok = g_.biff == 8 ? read_unicode_string(in, 2, text_) : read_byte_string(in, 2, *g_.code_page, text_);
        if (!ok) damaged();
        text(u16(r.data), u16(r.data + 2), text_);
    }

    void mul_rk(const Record& r) {
        if (r.len < 6) damaged();
        const std::uint16_t row = u16(r.data), first = u16(r.data + 2);
        const std::size_t n = (r.len - 6u) / 6u;
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char* p = r.data + 4 + 6 * i;
            number(row, first + i, u16(p), rk_number(u32(p + 2)));
        }
    }

    // The cached result of a formula: a number, a boolean, an error, an
    // empty text, or a text in the STRING record after it (behind the
    // shared or array formula the cell may belong to).
    void formula(const Record& r, RecordReader after) {
        if (r.len < 14) damaged();
        const std::uint16_t row = u16(r.data), col = u16(r.data + 2);
        const unsigned char* res = r.data + 6;
        if (u16(res + 6) != 0xFFFF) return number(row, col, u16(r.data + 4), f64(res));
        switch (res[0]) {
            case 0: {
                Record s;
                bool found = false;
                while (after.next(s)) {
                    found = s.id == kString;
                    if (s.id != kShrFmla && s.id != kArray && s.id != kTable) break;
                }
                if (!found) return;  // no cached text: nothing to lose
                ContinuedReader in(stream_, s, 0);
                text_.clear();
                const bool ok =
                    g_.biff == 8 ? read_unicode_string(in, 2, text_) : read_byte_string(in, 2, *g_.code_page, text_);
                if (!ok) damaged();
                return text(row, col, text_);
            }
            case 1: return boolean(row, col, res[2] != 0);
            case 2: return text(row, col, error_value_text(res[2]));
            case 3: return text(row, col, {});
            default: return;
        }
    }

    // The rows the sheet announces, only to reserve room: never beyond what
    // a BIFF worksheet can hold.
    void dimensions(const Record& r) {
        std::uint64_t last_row = 0;
        if (g_.biff == 8 && r.len >= 14) last_row = u32(r.data + 4);
        else if (r.len >= 10) last_row = u16(r.data + 2);
        hint_ = static_cast<std::size_t>(std::min<std::uint64_t>(last_row, kXlsMaxRows));
    }

    void number(std::uint16_t row, std::size_t col, std::uint16_t xf, double v) {
        if (std::isnan(v)) return;  // a missing number is an empty cell
        if (xf < g_.xf_is_date.size() && g_.xf_is_date[xf]) {
            const DateTime dt = serial_to_datetime(v, g_.date1904);
            if (row == 0) return header_cell(col, dt);
            room(row, col);
            return table_.set_datetime(row - 1, col, dt);
        }
        if (is_whole_number(v)) {
            if (row == 0) return header_cell(col, static_cast<std::int64_t>(v));
            room(row, col);
            return table_.set_whole(row - 1, col, static_cast<std::int64_t>(v));
        }
        if (row == 0) return header_cell(col, v);
        room(row, col);
        table_.set_decimal(row - 1, col, v);
    }

    void text(std::uint16_t row, std::size_t col, std::string_view t) {
        if (row == 0) return header_cell(col, std::string(t));
        room(row, col);
        table_.set_text(row - 1, col, t);
    }

    void boolean(std::uint16_t row, std::size_t col, bool b) {
        if (row == 0) return header_cell(col, b);
        room(row, col);
        table_.set_boolean(row - 1, col, b);
    }

    void header_cell(std::size_t col, CellValue v) {
        check_column(col);
        if (header_.size() <= col) header_.resize(col + 1);
        header_[col] = std::move(v);
    }

    static void check_column(std::size_t col) {
        if (col >= kXlsMaxColumns) damaged();
    }

    // Makes the table reach data row `row` (1-based sheet row) and column `col`.
    void room(std::size_t row, std::size_t col) {
        if (row - 1 < table_.row_count() && col < table_.column_count()) return;
        check_column(col);
        const std::size_t cols = std::max(table_.column_count(), col + 1);
        const std::size_t rows = std::max(table_.row_count(), row);
        while (table_.column_count() < cols) table_.add_column(std::string());
        if (hint_ > rows && reserved_columns_ != cols) {
            table_.reserve_rows(hint_);
            reserved_columns_ = cols;
        }
        table_.resize_rows(rows);
    }

    const ChainedStream& stream_;
    const Globals& g_;
    SheetTable& table_;
    std::vector<CellValue>& header_;
    std::vector<StringPool::Id> pooled_;
    std::string text_;
    std::size_t hint_ = 0;
    std::size_t reserved_columns_ = 0;
};

}  // namespace

void read_sheet_cells(const ChainedStream& stream, const Globals& globals, const SheetEntry& sheet,
                      SheetTable& table, std::vector<CellValue>& header) {
    SheetCells(stream, globals, table, header).read(sheet.offset);
}

}  // namespace brelvo::biff
