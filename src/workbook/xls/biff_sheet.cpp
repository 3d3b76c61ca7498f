#include "workbook/xls/biff_sheet.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "workbook/cells/binary_cell_values.hpp"
#include "workbook/cells/sheet_limits.hpp"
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

// Puts the cells into the table as the records give them, through the
// filler every reader shares. Rows and columns of the records are 0-based;
// the filler's rows are the sheet's, from 1.
class SheetCells {
public:
    SheetCells(const ChainedStream& stream, const Globals& g, TableFiller& filler)
        : stream_(stream), g_(g), filler_(filler), pooled_(g.shared.size(), kNotPooled) {
        // The sheet's texts are mostly shared strings: room for all of them
        // at once (space a sheet leaves unused is never touched, so it
        // costs no memory), rather than growing the pool copy by copy.
        filler_.strings().reserve(g.shared.size(), g.shared.byte_size());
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
                if (r.data[7]) return error(u16(r.data), u16(r.data + 2), error_value_text(r.data[6]));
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
        check_column(col);
        if (row == 0) return filler_.text(1, col, g_.shared.get(index));
        StringPool::Id& id = pooled_[index];
        if (id == kNotPooled) id = filler_.strings().add(g_.shared.get(index));
        filler_.text_id(std::size_t{row} + 1, col, id);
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
            case 2: return error(row, col, error_value_text(res[2]));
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
        // The last row counts the header row too.
        const std::uint64_t rows = std::min<std::uint64_t>(last_row, kXlsMaxRows);
        filler_.set_rows_hint(static_cast<std::size_t>(rows > 0 ? rows - 1 : 0));
    }

    void number(std::uint16_t row, std::size_t col, std::uint16_t xf, double v) {
        if (std::isnan(v)) return;  // a missing number is an empty cell, wherever it is
        check_column(col);
        filler_.number(std::size_t{row} + 1, col, v, g_.xf_formats.is_date(xf), g_.date1904, g_.xf_formats.format(xf));
    }

    void text(std::uint16_t row, std::size_t col, std::string_view t) {
        check_column(col);
        filler_.text(std::size_t{row} + 1, col, t);
    }

    void error(std::uint16_t row, std::size_t col, std::string_view shown) {
        check_column(col);
        filler_.error(std::size_t{row} + 1, col, shown);
    }

    void boolean(std::uint16_t row, std::size_t col, bool b) {
        check_column(col);
        filler_.boolean(std::size_t{row} + 1, col, b);
    }

    static void check_column(std::size_t col) {
        if (col >= kXlsMaxColumns) damaged();
    }

    const ChainedStream& stream_;
    const Globals& g_;
    TableFiller& filler_;
    std::vector<StringPool::Id> pooled_;
    std::string text_;
};

}  // namespace

void read_sheet_cells(const ChainedStream& stream, const Globals& globals, const SheetEntry& sheet,
                      TableFiller& filler) {
    SheetCells(stream, globals, filler).read(sheet.offset);
}

}  // namespace brelvo::biff
