#pragma once
// The in-memory table of one sheet: labelled columns, rows in sheet order,
// each cell with its own type.
//
// Storage is by column and compact: per cell one kind byte and one payload
// (the number, the boolean, or the id of a text in the table's StringPool),
// 4 bytes in a column while every payload fits them (texts, booleans, small
// whole numbers), 8 from the first one that does not. Shared strings are stored once, however many cells use them.
// Number formats cost nothing per cell where a column's numbers share one
// format (the usual case: a price column, a date column); a column whose
// numbers differ in format keeps a 2-byte format id per cell.

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/cell_value.hpp"
#include "workbook/table/large_array.hpp"
#include "workbook/table/string_pool.hpp"
#include "workbook/table/table_view.hpp"

namespace brelvo {

class SheetTable final : public TableView {
public:
    SheetTable() = default;

    // ---- shape -------------------------------------------------------------
    std::size_t row_count() const override { return rows_; }
    std::size_t column_count() const override { return columns_.size(); }
    std::string_view column_label(std::size_t col) const override { return labels_[col]; }
    const std::vector<std::string>& labels() const { return labels_; }
    const std::string& label(std::size_t col) const { return labels_[col]; }
    /// Index of the column whose label is exactly `label` (case-sensitive).
    std::optional<std::size_t> column_index(std::string_view label) const;

    // ---- cells (row and col must be in range) ---------------------------------
    CellKind kind(std::size_t row, std::size_t col) const override {
        return static_cast<CellKind>(columns_[col].kinds[row]);
    }
    /// The text of a Text cell; the view lives as long as the table.
    std::string_view text(std::size_t row, std::size_t col) const override;
    std::int64_t whole(std::size_t row, std::size_t col) const override;
    double decimal(std::size_t row, std::size_t col) const override;
    DateTime datetime(std::size_t row, std::size_t col) const override;
    bool boolean(std::size_t row, std::size_t col) const override;
    const NumberFormats& number_formats() const override { return formats_; }
    FormatId number_format(std::size_t row, std::size_t col) const override {
        const Column& c = columns_[col];
        if (!c.formats.empty()) return c.formats[row];
        return c.format == kUnsetFormat ? kNoFormat : static_cast<FormatId>(c.format);
    }
    /// Every text cell's text is in the pool.
    std::optional<std::size_t> longest_text() const override { return strings_.longest(); }
    std::optional<FormatId> column_number_format(std::size_t col) const override {
        const Column& c = columns_[col];
        if (!c.formats.empty()) return std::nullopt;
        return c.format == kUnsetFormat ? kNoFormat : static_cast<FormatId>(c.format);
    }

    // ---- building -------------------------------------------------------------
    /// Appends a column with `label`; existing rows get an empty cell in it.
    std::size_t add_column(std::string label);
    /// Renames column `col` in place.
    void rename_column(std::size_t col, std::string label) { labels_[col] = std::move(label); }
    /// Appends a row of empty cells and returns its index.
    std::size_t append_row();
    void reserve_rows(std::size_t rows);
    /// Extends the table to `rows` rows, the new ones of empty cells (a
    /// smaller count leaves the table as it is). Within the room the
    /// columns have (see sized_rows_) that is only a count: a reader adds
    /// its rows one at a time.
    void resize_rows(std::size_t rows) {
        if (rows <= rows_) return;
        if (rows > sized_rows_) size_columns(rows);
        rows_ = rows;
    }
    /// Sets one cell. A text is copied into the table's pool.
    void set(std::size_t row, std::size_t col, const CellValue& value);
    void set_text(std::size_t row, std::size_t col, std::string_view text);
    // The setters a reader calls for every cell are defined here, to be
    // inlined into its loop.
    /// Sets a Text cell to a text already in `strings()` (no copy).
    void set_text_id(std::size_t row, std::size_t col, StringPool::Id id) { put(row, col, CellKind::Text, id); }
    /// The numeric setters also set the cell's format (none by default).
    void set_whole(std::size_t row, std::size_t col, std::int64_t v, FormatId format = kNoFormat) {
        put(row, col, CellKind::Whole, static_cast<std::uint64_t>(v));
        put_format(row, col, format);
    }
    void set_decimal(std::size_t row, std::size_t col, double v, FormatId format = kNoFormat) {
        put(row, col, CellKind::Decimal, std::bit_cast<std::uint64_t>(v));
        put_format(row, col, format);
    }
    void set_datetime(std::size_t row, std::size_t col, DateTime v, FormatId format = kNoFormat) {
        put(row, col, CellKind::DateTime, std::bit_cast<std::uint64_t>(v.days));
        put_format(row, col, format);
    }
    void set_boolean(std::size_t row, std::size_t col, bool v) { put(row, col, CellKind::Boolean, v ? 1 : 0); }
    void set_empty(std::size_t row, std::size_t col);

    /// The table's list of number formats, which the readers fill from the
    /// file's styles before its cells.
    NumberFormats& formats() { return formats_; }

    StringPool& strings() { return strings_; }
    const StringPool& strings() const { return strings_; }

    /// Releases spare capacity once a table is complete.
    void shrink_to_fit();
    /// Approximate bytes held (cells and texts), for memory accounting.
    std::size_t memory_bytes() const;
    /// Bytes the rows in use fill (cells and texts), without the room
    /// reserved beyond them, for memory accounting.
    std::size_t filled_bytes() const;

private:
    struct Column {
        LargeArray<std::uint8_t> kinds;  // CellKind; zero bytes are empty cells
        // The payloads, `narrow` until one needs more than 32 bits, then `wide`.
        LargeArray<std::uint32_t> narrow;
        LargeArray<std::uint64_t> wide;
        bool is_wide = false;
        // The format of every number and date-time of the column while they
        // share one (kUnsetFormat until the first); once they differ, one per
        // cell in `formats`, and `format` is kSplitFormat.
        std::uint32_t format = kUnsetFormat;
        LargeArray<FormatId> formats;
    };
    static constexpr std::uint32_t kUnsetFormat = 0x10000, kSplitFormat = 0x10001;
    void put_format(std::size_t row, std::size_t col, FormatId format) {
        Column& c = columns_[col];
        if (c.format == format) return;
        if (!c.formats.empty()) {
            c.formats[row] = format;
        } else if (c.format == kUnsetFormat) {
            c.format = format;
        } else {
            split_formats(c, row, format);
        }
    }
    void split_formats(Column& c, std::size_t row, FormatId format);
    void size_columns(std::size_t rows);
    void put(std::size_t row, std::size_t col, CellKind kind, std::uint64_t bits) {
        Column& c = columns_[col];
        c.kinds[row] = static_cast<std::uint8_t>(kind);
        if (!c.is_wide && bits <= UINT32_MAX) {
            c.narrow[row] = static_cast<std::uint32_t>(bits);
            return;
        }
        if (!c.is_wide) widen(c);
        c.wide[row] = bits;
    }
    void widen(Column& c) const;
    std::uint64_t bits(std::size_t row, std::size_t col) const {
        const Column& c = columns_[col];
        return c.is_wide ? c.wide[row] : c.narrow[row];
    }

    std::vector<std::string> labels_;
    std::vector<Column> columns_;
    std::size_t rows_ = 0;
    // The length of every column's arrays (each per-cell format array too,
    // where there is one): the rows, then as many empty cells as the
    // columns had room for, which cost nothing (room is zero bytes).
    std::size_t sized_rows_ = 0;
    StringPool strings_;
    NumberFormats formats_;
};

/// Cell-by-cell equality of two tables (labels, shape, kinds and values).
bool operator==(const SheetTable& a, const SheetTable& b);

}  // namespace brelvo
