#pragma once
// Read access to a table of typed cells, whether it is stored (SheetTable) or
// composed on the fly from other tables (a comparison result), so that the
// writer and the key derivation need no physical copy of a table.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "workbook/cell_value.hpp"
#include "workbook/table/number_formats.hpp"

namespace brelvo {

/// How the writer shows a cell beyond its value: plainly, or filled as a
/// changed value (the change report marks both cells of a changed pair).
enum class CellStyle : std::uint8_t { Plain, Changed };

class TableView {
public:
    virtual ~TableView() = default;
    virtual std::size_t row_count() const = 0;
    virtual std::size_t column_count() const = 0;
    virtual std::string_view column_label(std::size_t col) const = 0;

    // Cell access; row and col must be in range and the accessor must match kind().
    virtual CellKind kind(std::size_t row, std::size_t col) const = 0;
    /// The text of a Text cell; valid as long as the viewed tables live.
    virtual std::string_view text(std::size_t row, std::size_t col) const = 0;
    virtual std::int64_t whole(std::size_t row, std::size_t col) const = 0;
    virtual double decimal(std::size_t row, std::size_t col) const = 0;
    virtual DateTime datetime(std::size_t row, std::size_t col) const = 0;
    virtual bool boolean(std::size_t row, std::size_t col) const = 0;

    /// Whether any cell may be styled other than plainly; when false the
    /// writer never asks cell_style() (and adds no fill to the workbook).
    virtual bool has_cell_styles() const { return false; }
    /// The style of cell (row, col).
    virtual CellStyle cell_style(std::size_t /*row*/, std::size_t /*col*/) const { return CellStyle::Plain; }

    /// The number formats of the cells, which number_format() refers to;
    /// empty when no cell has one (the writer then never asks).
    virtual const NumberFormats& number_formats() const { return no_formats(); }
    /// The format of a number or date-time cell (row, col) in its source;
    /// kNoFormat for none. Other kinds of cell have none.
    virtual FormatId number_format(std::size_t /*row*/, std::size_t /*col*/) const { return kNoFormat; }
    /// The format all numbers and date-times of column `col` share, when
    /// they do (kNoFormat: none has one); nullopt when number_format() must
    /// be asked cell by cell. Saves the writer a call per cell.
    virtual std::optional<FormatId> column_number_format(std::size_t /*col*/) const { return std::nullopt; }

    /// A bound on the bytes of every text cell, where the view knows one
    /// without looking at each cell (nullopt: it does not). The writer
    /// measures each text against a cell's limits only when this allows
    /// a text that could exceed them.
    virtual std::optional<std::size_t> longest_text() const { return std::nullopt; }

    /// The cell as an owning CellValue (allocates for texts).
    CellValue value(std::size_t row, std::size_t col) const;

protected:
    static const NumberFormats& no_formats() {
        static const NumberFormats none;
        return none;
    }
};

inline CellValue TableView::value(std::size_t row, std::size_t col) const {
    switch (kind(row, col)) {
        case CellKind::Empty: return Empty{};
        case CellKind::Text: return std::string(text(row, col));
        case CellKind::Whole: return whole(row, col);
        case CellKind::Decimal: return decimal(row, col);
        case CellKind::DateTime: return datetime(row, col);
        case CellKind::Boolean: return boolean(row, col);
    }
    return Empty{};
}

}  // namespace brelvo
