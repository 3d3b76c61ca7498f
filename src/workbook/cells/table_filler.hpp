#pragma once
// Putting a reader's cells into a SheetTable, the one way every reader does
// it: by sheet row and column, row 1 to the header cells, the rows below it
// to the table, which grows to the last cell that holds a value (the empty
// rows and columns before it included) and never past the reader's cell
// limit. Numbers follow the shared rules: a date style makes a date-time,
// an integral number a whole number. When the reader is done, finish()
// names the columns from the header row (labelled_columns.hpp) and hands
// the table over.
//
// Every data cell, whichever setter it comes through, is stored by store():
// what the table keeps beside a cell's value is added there, once.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "workbook/cell_value.hpp"
#include "workbook/cells/excel_dates.hpp"
#include "workbook/cells/labelled_columns.hpp"
#include "workbook/cells/whole_number.hpp"
#include "workbook/failure.hpp"
#include "workbook/read_messages.hpp"
#include "workbook/sheet_table.hpp"

namespace brelvo {

/// A cell value held back before it is placed, as the table stores it: its
/// kind and its payload (a text as the id of its copy in the table's pool).
/// A reader that must see a whole row before placing its cells (an .ods row
/// learns its repeat count at its end) keeps them this way.
/// A number or date-time holds its number format with it (in the padding
/// beside the kind: the value stays 16 bytes).
struct HeldValue {
    CellKind kind = CellKind::Empty;
    FormatId format = kNoFormat;
    std::uint64_t bits = 0;

    static HeldValue text_id(StringPool::Id id) { return {CellKind::Text, kNoFormat, id}; }
    static HeldValue whole(std::int64_t v, FormatId f = kNoFormat) {
        return {CellKind::Whole, f, static_cast<std::uint64_t>(v)};
    }
    static HeldValue decimal(double v, FormatId f = kNoFormat) {
        return {CellKind::Decimal, f, std::bit_cast<std::uint64_t>(v)};
    }
    static HeldValue datetime(DateTime v, FormatId f = kNoFormat) {
        return {CellKind::DateTime, f, std::bit_cast<std::uint64_t>(v.days)};
    }
    static HeldValue boolean(bool v) { return {CellKind::Boolean, kNoFormat, v ? 1u : 0u}; }
};

/// One value standing for `count` consecutive cells of a row, from the
/// 0-based column `col` (an .ods cell with its repeat count).
struct CellRun {
    std::size_t col = 0;
    std::size_t count = 1;
    HeldValue value;
};

class TableFiller {
public:
    /// Fills the table of sheet `sheet_name` (named in messages), refusing a
    /// table of more than `max_cells` cells (rows x columns).
    TableFiller(std::string sheet_name, std::size_t max_cells) : sheet_(std::move(sheet_name)), max_cells_(max_cells) {}

    const std::string& sheet_name() const { return sheet_; }
    /// The table's pool: shared strings go in before the cells that refer
    /// to them by id, and a held text is pooled here.
    StringPool& strings() { return table_.strings(); }
    /// The table's number formats: a reader adds the file's formats before
    /// the cells, which refer to them by id.
    NumberFormats& formats() { return table_.formats(); }
    /// The cells so far, below the header row, and the header row's cells
    /// by column: for tests that look at a reading before its labels.
    const SheetTable& table() const { return table_; }
    const std::vector<CellValue>& header() const { return header_; }

    // ---- what the sheet announces: reservations only ---------------------
    /// The data rows the sheet announces: reserved once the table has
    /// columns, never beyond the cell limit. The caller bounds it by what
    /// its part could hold.
    void set_rows_hint(std::size_t rows) { rows_hint_ = rows; }
    /// The bytes of text the sheet's cells will hold, with the rows: the
    /// pool is reserved for them at the first reservation.
    void set_text_bytes_hint(std::size_t bytes) {
        text_bytes_hint_ = bytes;
        reserve_texts_ = true;
    }

    // ---- cells ---------------------------------------------------------------
    // Each setter takes the 1-based sheet row and the 0-based column; the
    // caller has checked both against the worksheet's size.
    void text(std::size_t row, std::size_t col, std::string_view text) {
        if (row == 1) return put_header(col, std::string(text));
        place(row, col, HeldValue::text_id(table_.strings().add(text)));
    }
    /// A text already in the table's pool.
    void text_id(std::size_t row, std::size_t col, StringPool::Id id) {
        if (row == 1) return put_header(col, std::string(table_.strings().get(id)));
        place(row, col, HeldValue::text_id(id));
    }
    /// An error value, as the text a spreadsheet shows for it ("#N/A").
    void error(std::size_t row, std::size_t col, std::string_view shown) { text(row, col, shown); }
    /// A stored number: a date-time where the cell's style shows a date, a
    /// whole number where it is integral; NaN (a missing number) is empty.
    /// `format` is the cell's number format in formats() (every numeric
    /// setter takes one; a header cell drops it).
    void number(std::size_t row, std::size_t col, double v, bool date, bool date1904, FormatId format = kNoFormat) {
        if (std::isnan(v)) return;
        if (date) return datetime(row, col, serial_to_datetime(v, date1904), format);
        if (is_whole_number(v)) return whole(row, col, static_cast<std::int64_t>(v), format);
        if (row == 1) return put_header(col, v);
        place(row, col, HeldValue::decimal(v, format));
    }
    void whole(std::size_t row, std::size_t col, std::int64_t v, FormatId format = kNoFormat) {
        if (row == 1) return put_header(col, v);
        place(row, col, HeldValue::whole(v, format));
    }
    void datetime(std::size_t row, std::size_t col, DateTime v, FormatId format = kNoFormat) {
        if (row == 1) return put_header(col, v);
        place(row, col, HeldValue::datetime(v, format));
    }
    void boolean(std::size_t row, std::size_t col, bool v) {
        if (row == 1) return put_header(col, v);
        place(row, col, HeldValue::boolean(v));
    }

    /// The runs of one row, the same on `rows` consecutive sheet rows from
    /// `row`. Empty runs must not be given. The table grows once for all of
    /// them, and only as far as the cell limit allows.
    void repeated_row(std::size_t row, std::size_t rows, std::span<const CellRun> runs) {
        std::size_t width = 0;
        for (const CellRun& run : runs) width = std::max(width, run.col + run.count);
        if (width == 0 || rows == 0) return;
        if (row == 1) {
            if (header_.size() < width) header_.resize(width);
            for (const CellRun& run : runs) {
                const CellValue v = value_of(run.value);
                for (std::size_t i = 0; i < run.count; ++i) header_[run.col + i] = v;
            }
            if (--rows == 0) return;
            row = 2;
        }
        const std::size_t first = row - 2, end = first + rows;
        if (end > table_.row_count() || width > table_.column_count()) grow(end, width);
        for (std::size_t r = first; r < end; ++r) {
            for (const CellRun& run : runs) {
                for (std::size_t i = 0; i < run.count; ++i) store(r, run.col + i, run.value);
            }
        }
    }

    /// The last step: names the columns from the header row (widening the
    /// table to it, within the cell limit) and hands the table over.
    SheetTable finish() {
        label_columns(table_, header_, sheet_, max_cells_);
        return std::move(table_);
    }

private:
    void put_header(std::size_t col, CellValue v) {
        if (header_.size() <= col) header_.resize(col + 1);
        header_[col] = std::move(v);
    }

    void place(std::size_t row, std::size_t col, HeldValue v) {
        const std::size_t r = row - 2;
        if (r >= table_.row_count() || col >= table_.column_count()) grow(r + 1, col + 1);
        store(r, col, v);
    }

    void store(std::size_t r, std::size_t col, HeldValue v) {
        switch (v.kind) {
            case CellKind::Text: return table_.set_text_id(r, col, static_cast<StringPool::Id>(v.bits));
            case CellKind::Whole: return table_.set_whole(r, col, static_cast<std::int64_t>(v.bits), v.format);
            case CellKind::Decimal: return table_.set_decimal(r, col, std::bit_cast<double>(v.bits), v.format);
            case CellKind::DateTime:
                return table_.set_datetime(r, col, DateTime{std::bit_cast<double>(v.bits)}, v.format);
            case CellKind::Boolean: return table_.set_boolean(r, col, v.bits != 0);
            case CellKind::Empty: return;
        }
    }

    CellValue value_of(HeldValue v) const {
        switch (v.kind) {
            case CellKind::Text: return std::string(table_.strings().get(static_cast<StringPool::Id>(v.bits)));
            case CellKind::Whole: return static_cast<std::int64_t>(v.bits);
            case CellKind::Decimal: return std::bit_cast<double>(v.bits);
            case CellKind::DateTime: return DateTime{std::bit_cast<double>(v.bits)};
            case CellKind::Boolean: return v.bits != 0;
            case CellKind::Empty: break;
        }
        return Empty{};
    }

    // Makes the table `rows` data rows long and `cols` columns wide. The
    // header's columns are all there once a row is, so they are counted now
    // and the rows are reserved once for all of them.
    void grow(std::size_t rows, std::size_t cols) {
        cols = std::max({table_.column_count(), cols, header_.size()});
        rows = std::max(table_.row_count(), rows);
        // The bound on rows changes with the width only: one division per width, not per row.
        if (cols != bound_columns_) {
            bound_columns_ = cols;
            max_rows_ = max_cells_ / cols;
        }
        if (rows > max_rows_) throw WorkbookError(sheet_too_big_message(sheet_, max_cells_));
        while (table_.column_count() < cols) table_.add_column(std::string());
        if (rows_hint_ > rows && reserved_columns_ != cols) {
            const std::size_t reserve = std::min(rows_hint_, max_cells_ / cols);
            table_.reserve_rows(reserve);
            if (reserve_texts_ && reserved_columns_ == 0) {
                table_.strings().reserve(std::min(reserve * cols, max_cells_), text_bytes_hint_);
            }
            reserved_columns_ = cols;
        }
        table_.resize_rows(rows);
    }

    SheetTable table_;
    std::vector<CellValue> header_;
    std::string sheet_;
    std::size_t max_cells_;
    std::size_t rows_hint_ = 0;
    std::size_t text_bytes_hint_ = 0;
    bool reserve_texts_ = false;
    std::size_t reserved_columns_ = 0;  // columns when rows were last reserved
    std::size_t bound_columns_ = 0;     // the width max_rows_ is for
    std::size_t max_rows_ = 0;          // max_cells_ / bound_columns_
};

}  // namespace brelvo
