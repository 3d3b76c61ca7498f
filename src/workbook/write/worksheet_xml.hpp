#pragma once
// The XML of the one worksheet part of a written workbook, generated row by
// row on demand, so that the XML of a table of any size never has to be held
// whole (it is compressed as it comes), with no formatting library in the way.
//
// Every cell keeps its own type and its exact value:
//   text       an inline string, encoded as worksheet_text describes and
//              with the markup characters escaped; an empty text is blank
//   whole      its digits; beyond ±2^53, where a worksheet number (a
//              double) is no longer exact, the digits as text
//   decimal    the shortest form that reads back as the same double (up to
//              17 significant digits); not-a-number blank, an infinity as
//              the text "inf" or "-inf"; a negative zero as 0, which is how
//              a worksheet shows it
//   date-time  its 1900-system serial, shortest exact form, with the style
//              of its shape (date, date and time, time of day); a moment the
//              system cannot show as its text form; not-a-time blank
//   boolean    t="b", 1 or 0
// A number or date-time that keeps its source's number format (a price in
// euros, a date as dd/mm/yyyy) is written with the cell format of it.
// Numbers are printed by std::to_chars, which never looks at the locale.
//
// Around the cells, the part sets the sheet up as a user wants to open a
// result: the header row in bold, frozen above the rows (the pane below
// row 1), an autofilter over the header and every row, and each column as
// wide as column_widths makes it. A cell the table styles as Changed gets
// the changed fill, a blank one included (as an empty styled cell).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/table/table_view.hpp"
#include "workbook/write/cell_formats.hpp"
#include "workbook/write/xml_buffer.hpp"

namespace brelvo {

/// Generates the worksheet part of `table`: the labels as row 1, then one
/// worksheet row per table row (a row whose cells are all blank is left
/// out). The table must outlive the generator and fit a worksheet. Of the
/// sheets of a workbook, the first is the one `selected` (shown on opening).
class WorksheetXml {
public:
    WorksheetXml(const TableView& table, CellStyles styles, bool selected = true);

    /// Copies up to `n` of the next bytes of the part to `dst`; returns how
    /// many, 0 once the part is complete.
    std::size_t read(char* dst, std::size_t n);

    /// Starts the part again from its first byte.
    void rewind();

    /// Bytes handed out by read() since the start.
    std::uint64_t bytes_read() const { return bytes_read_; }

private:
    enum class Stage { Head, Rows, Done };

    void refill();
    void append_head();
    void append_used_range();
    void append_columns();
    void append_tail();
    void append_label_row();
    void append_row(std::size_t row);
    void open_cell(std::size_t col);
    void append_text_cell(std::size_t col, std::string_view text, std::uint32_t style = 0);
    void append_number_cell(std::size_t col, std::string_view number, std::uint32_t style);
    void append_blank_cell(std::size_t col, std::uint32_t style);
    std::uint32_t number_style(bool changed, FormatId format) const;
    void append_whole(std::size_t col, std::int64_t v, bool changed, FormatId format);
    void append_decimal(std::size_t col, double v, bool changed, FormatId format);
    void append_datetime(std::size_t col, DateTime v, bool changed, FormatId format);

    const TableView& table_;
    CellStyles styles_;
    bool selected_;
    bool styled_;     // the table styles some cells: ask it for each
    bool formatted_;  // some cells keep a number format: ask for each number
    // Per column: the format its numbers share, or -1 where each has its own.
    std::vector<std::int32_t> column_formats_;
    std::vector<double> widths_;
    // "<c r=\"AB" for each column: the row number and the closing quote follow.
    std::vector<std::string> cell_openers_;
    char row_number_[24] = {};
    std::size_t row_number_length_ = 0;

    Stage stage_ = Stage::Head;
    std::size_t next_row_ = 0;
    XmlBuffer buffer_;
    std::size_t offset_ = 0;  // bytes of buffer_ already handed out
    std::string scratch_;
    std::uint64_t bytes_read_ = 0;
};

}  // namespace brelvo
