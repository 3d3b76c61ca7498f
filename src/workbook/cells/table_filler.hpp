#pragma once
// Putting a reader's cells into a SheetTable, by sheet row and column: row 1
// goes to the header cells, the rows below it to the table, which grows to
// the last cell that holds a value (the empty rows and columns before it
// included) and never past the reader's cell limit. Numbers follow the
// shared rules: a date style makes a date-time, an integral number a whole
// number. For the readers that get their cells as typed values (the binary
// formats), so that each puts them in as the others do.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/cell_value.hpp"
#include "workbook/cells/excel_dates.hpp"
#include "workbook/cells/whole_number.hpp"
#include "workbook/failure.hpp"
#include "workbook/read_messages.hpp"
#include "workbook/sheet_table.hpp"

namespace brelvo {

class TableFiller {
public:
    /// Fills `table` and `header` for the sheet `sheet_name`, refusing a
    /// table of more than `max_cells` cells (rows x columns).
    TableFiller(SheetTable& table, std::vector<CellValue>& header, const std::string& sheet_name,
                std::size_t max_cells)
        : table_(table), header_(header), sheet_(sheet_name), max_cells_(max_cells) {}

    /// The data rows the sheet announces: only a reservation, made once the
    /// table has columns and never beyond the cell limit. The caller bounds
    /// it by what its part could hold.
    void set_rows_hint(std::size_t rows) { rows_hint_ = rows; }

    // Each setter takes the 1-based sheet row and the 0-based column; the
    // caller has checked both against the worksheet's size.
    void text(std::size_t row, std::size_t col, std::string_view text) {
        if (row == 1) return put_header(col, std::string(text));
        room(row, col);
        table_.set_text(row - 2, col, text);
    }
    /// A text already in the table's pool.
    void text_id(std::size_t row, std::size_t col, StringPool::Id id) {
        if (row == 1) return put_header(col, std::string(table_.strings().get(id)));
        room(row, col);
        table_.set_text_id(row - 2, col, id);
    }
    /// A stored number: a date-time where the cell's style shows a date, a
    /// whole number where it is integral; NaN (a missing number) is empty.
    /// `format` is the cell's number format in the table's formats() (the
    /// numeric setters all take one; header cells drop it).
    void number(std::size_t row, std::size_t col, double v, bool date, bool date1904, FormatId format = kNoFormat) {
        if (std::isnan(v)) return;
        if (date) return datetime(row, col, serial_to_datetime(v, date1904), format);
        if (is_whole_number(v)) return whole(row, col, static_cast<std::int64_t>(v), format);
        if (row == 1) return put_header(col, v);
        room(row, col);
        table_.set_decimal(row - 2, col, v, format);
    }
    void whole(std::size_t row, std::size_t col, std::int64_t v, FormatId format = kNoFormat) {
        if (row == 1) return put_header(col, v);
        room(row, col);
        table_.set_whole(row - 2, col, v, format);
    }
    void datetime(std::size_t row, std::size_t col, DateTime v, FormatId format = kNoFormat) {
        if (row == 1) return put_header(col, v);
        room(row, col);
        table_.set_datetime(row - 2, col, v, format);
    }
    void boolean(std::size_t row, std::size_t col, bool v) {
        if (row == 1) return put_header(col, v);
        room(row, col);
        table_.set_boolean(row - 2, col, v);
    }

private:
    void put_header(std::size_t col, CellValue v) {
        if (header_.size() <= col) header_.resize(col + 1);
        header_[col] = std::move(v);
    }
    void room(std::size_t row, std::size_t col) {
        if (row - 2 >= table_.row_count() || col >= table_.column_count()) grow(row, col);
    }
    void grow(std::size_t row, std::size_t col) {
        const std::size_t cols = std::max(table_.column_count(), col + 1);
        const std::size_t rows = std::max(table_.row_count(), row - 1);
        if (rows > max_cells_ / cols) throw WorkbookError(sheet_too_big_message(sheet_, max_cells_));
        while (table_.column_count() < cols) table_.add_column(std::string());
        if (rows_hint_ > rows && reserved_columns_ != cols) {
            table_.reserve_rows(std::min(rows_hint_, max_cells_ / cols));
            reserved_columns_ = cols;
        }
        table_.resize_rows(rows);
    }

    SheetTable& table_;
    std::vector<CellValue>& header_;
    const std::string& sheet_;
    std::size_t max_cells_;
    std::size_t rows_hint_ = 0;
    std::size_t reserved_columns_ = 0;  // columns when rows were last reserved
};

}  // namespace brelvo
