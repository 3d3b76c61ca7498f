#include "workbook/write/worksheet_xml.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "workbook/cells/cell_text.hpp"
#include "workbook/cells/column_letters.hpp"
#include "workbook/cells/excel_serial.hpp"
#include "workbook/cells/whole_number.hpp"
#include "workbook/write/column_widths.hpp"
#include "workbook/write/worksheet_text.hpp"

namespace brelvo {
namespace {

// The generator hands out bytes from a buffer refilled a few rows at a time.
constexpr std::size_t kChunk = 256 * 1024;

// The parts around the rows, as libxlsxwriter writes them, in the order the
// schema demands. Excel needs the sheet view to show the sheet as selected;
// the pane keeps row 1 in view while the rows scroll (the selection names
// the pane as Excel itself does).
constexpr std::string_view kHeadStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><dimension ref=\"";
constexpr std::string_view kHeadViewSelected = "\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\">";
constexpr std::string_view kHeadView = "\"/><sheetViews><sheetView workbookViewId=\"0\">";
constexpr std::string_view kHeadPane =
    "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
    "<selection pane=\"bottomLeft\"/></sheetView></sheetViews>"
    "<sheetFormatPr defaultRowHeight=\"15\"/>";
constexpr std::string_view kTailMargins =
    "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
    "footer=\"0.3\"/></worksheet>";

void append_unsigned(std::uint64_t v, XmlBuffer& out) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

// True for a byte that goes into character data as it is.
bool is_plain(unsigned char b) { return b >= 0x20 && b < 0x80 && b != '&' && b != '<' && b != '>' && b != '_'; }

#if defined(__SSE2__)
// The bytes of `x` that are not plain, as a bit mask.
int odd_bytes(__m128i x) {
    // As signed bytes, those from 0x80 up are negative: below 0x20 too.
    const __m128i low = _mm_cmplt_epi8(x, _mm_set1_epi8(0x20));
    const __m128i markup = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('&')),
                                        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('<')),
                                                     _mm_cmpeq_epi8(x, _mm_set1_epi8('>'))));
    const __m128i underscore = _mm_cmpeq_epi8(x, _mm_set1_epi8('_'));
    return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(low, markup), underscore));
}
#endif

// True when every byte of `text` is plain: most texts of a table, looked at
// 16 bytes at a time where the processor has SSE2 (every x86-64 one), a
// short text in one go from two overlapping loads.
bool all_plain(std::string_view text) {
    const char* p = text.data();
    const std::size_t n = text.size();
#if defined(__SSE2__)
    if (n >= 16) {
        for (std::size_t i = 0; i + 16 <= n; i += 16)
            if (odd_bytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i))) != 0) return false;
        return odd_bytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16))) == 0;
    }
    if (n >= 8) {
        const __m128i head = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        const __m128i tail = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + n - 8));
        return odd_bytes(_mm_unpacklo_epi64(head, tail)) == 0;
    }
#endif
    for (std::size_t i = 0; i < n; ++i)
        if (!is_plain(static_cast<unsigned char>(p[i]))) return false;
    return true;
}

// Appends UTF-8 text with the markup characters escaped.
void append_markup_escaped(std::string_view text, XmlBuffer& out) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char* entity = c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : nullptr;
        if (!entity) continue;
        out.append(text.data() + run, i - run);
        out += entity;
        run = i + 1;
    }
    out.append(text.data() + run, text.size() - run);
}

// The shortest text that reads back as exactly `v` (finite), with the
// exponent marker in the upper case Excel itself writes.
std::string_view shortest_double(double v, char (&buf)[32]) {
    if (v == 0.0) v = 0.0;  // a negative zero shows as 0 in a worksheet
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    for (char* p = buf; p != end; ++p)
        if (*p == 'e') *p = 'E';
    return {buf, static_cast<std::size_t>(end - buf)};
}

}  // namespace

WorksheetXml::WorksheetXml(const TableView& table, CellStyles styles, bool selected)
    : table_(table),
      styles_(styles),
      selected_(selected),
      styled_(table.has_cell_styles()),
      formatted_(!table.number_formats().empty() && !styles_.formatted.empty()),
      widths_(column_widths(table)) {
    const std::size_t columns = table.column_count();
    cell_openers_.reserve(columns);
    for (std::size_t c = 0; c < columns; ++c) cell_openers_.push_back("<c r=\"" + column_letters(c));
    if (formatted_) {
        column_formats_.reserve(columns);
        for (std::size_t c = 0; c < columns; ++c) {
            const std::optional<FormatId> shared = table.column_number_format(c);
            column_formats_.push_back(shared ? *shared : -1);
        }
    }
    buffer_.reserve(kChunk + 64 * 1024);
}

void WorksheetXml::rewind() {
    stage_ = Stage::Head;
    next_row_ = 0;
    buffer_.clear();
    offset_ = 0;
    bytes_read_ = 0;
}

std::size_t WorksheetXml::read(char* dst, std::size_t n) {
    std::size_t given = 0;
    while (given < n) {
        if (offset_ == buffer_.size()) {
            if (stage_ == Stage::Done) break;
            refill();
            continue;
        }
        const std::size_t k = std::min(n - given, buffer_.size() - offset_);
        std::memcpy(dst + given, buffer_.data() + offset_, k);
        offset_ += k;
        given += k;
    }
    bytes_read_ += given;
    return given;
}

void WorksheetXml::refill() {
    buffer_.clear();
    offset_ = 0;
    while (buffer_.size() < kChunk && stage_ != Stage::Done) {
        switch (stage_) {
            case Stage::Head:
                append_head();
                append_label_row();
                stage_ = Stage::Rows;
                break;
            case Stage::Rows:
                if (next_row_ < table_.row_count()) {
                    append_row(next_row_++);
                } else {
                    append_tail();
                    stage_ = Stage::Done;
                }
                break;
            case Stage::Done: break;
        }
    }
}

void WorksheetXml::append_head() {
    buffer_ += kHeadStart;
    append_used_range();
    buffer_ += selected_ ? kHeadViewSelected : kHeadView;
    buffer_ += kHeadPane;
    append_columns();
    buffer_ += "<sheetData>";
}

// The used range: the header row and every table row, all columns. It is
// also the range of the autofilter.
void WorksheetXml::append_used_range() {
    const std::size_t columns = table_.column_count(), rows = table_.row_count();
    buffer_ += "A1";
    if (columns > 1 || (columns == 1 && rows > 0)) {
        buffer_ += ':';
        buffer_ += column_letters(columns - 1);
        append_unsigned(std::uint64_t{rows} + 1, buffer_);
    }
}

// One width per column; the element may not be empty, so a table without
// columns has none.
void WorksheetXml::append_columns() {
    if (widths_.empty()) return;
    buffer_ += "<cols>";
    for (std::size_t c = 0; c < widths_.size(); ++c) {
        buffer_ += "<col min=\"";
        append_unsigned(c + 1, buffer_);
        buffer_ += "\" max=\"";
        append_unsigned(c + 1, buffer_);
        buffer_ += "\" width=\"";
        char buf[32];
        const char* end = std::to_chars(buf, buf + sizeof buf, widths_[c]).ptr;
        buffer_.append(buf, static_cast<std::size_t>(end - buf));
        buffer_ += "\" customWidth=\"1\"/>";
    }
    buffer_ += "</cols>";
}

// The filter buttons sit on the header cells, so a table without columns
// has no filter.
void WorksheetXml::append_tail() {
    buffer_ += "</sheetData>";
    if (table_.column_count() > 0) {
        buffer_ += "<autoFilter ref=\"";
        append_used_range();
        buffer_ += "\"/>";
    }
    buffer_ += kTailMargins;
}

void WorksheetXml::append_label_row() {
    const std::size_t start = buffer_.size();
    buffer_ += "<row r=\"1\">";
    row_number_[0] = '1';
    row_number_length_ = 1;
    const std::size_t empty_size = buffer_.size();
    for (std::size_t c = 0; c < table_.column_count(); ++c)
        append_text_cell(c, table_.column_label(c), styles_.header);
    if (buffer_.size() == empty_size)
        buffer_.truncate(start);
    else
        buffer_ += "</row>";
}

void WorksheetXml::append_row(std::size_t row) {
    const std::size_t start = buffer_.size();
    row_number_length_ = static_cast<std::size_t>(
        std::to_chars(row_number_, row_number_ + sizeof row_number_, std::uint64_t{row} + 2).ptr - row_number_);
    buffer_ += "<row r=\"";
    buffer_.append(row_number_, row_number_length_);
    buffer_ += "\">";
    const std::size_t empty_size = buffer_.size();
    const TableView& t = table_;
    for (std::size_t c = 0, n = t.column_count(); c < n; ++c) {
        const bool changed = styled_ && t.cell_style(row, c) == CellStyle::Changed;
        const std::size_t cell_start = buffer_.size();
        const CellKind kind = t.kind(row, c);
        FormatId format = kNoFormat;
        if (formatted_ && kind >= CellKind::Whole && kind <= CellKind::DateTime)
            format = column_formats_[c] >= 0 ? static_cast<FormatId>(column_formats_[c]) : t.number_format(row, c);
        switch (kind) {
            case CellKind::Empty: break;
            case CellKind::Text: append_text_cell(c, t.text(row, c), changed ? styles_.changed : 0); break;
            case CellKind::Whole: append_whole(c, t.whole(row, c), changed, format); break;
            case CellKind::Decimal: append_decimal(c, t.decimal(row, c), changed, format); break;
            case CellKind::DateTime: append_datetime(c, t.datetime(row, c), changed, format); break;
            case CellKind::Boolean:
                open_cell(c);
                if (changed) {
                    buffer_ += "\" s=\"";
                    append_unsigned(styles_.changed, buffer_);
                }
                buffer_ += t.boolean(row, c) ? "\" t=\"b\"><v>1</v></c>" : "\" t=\"b\"><v>0</v></c>";
                break;
        }
        // A changed value that is blank (emptied, or a missing value) is
        // still filled, so both cells of the pair show the change.
        if (changed && buffer_.size() == cell_start) append_blank_cell(c, styles_.changed);
    }
    if (buffer_.size() == empty_size)
        buffer_.truncate(start);  // a row of blanks is left out
    else
        buffer_ += "</row>";
}

// "<c r=\"B7" — the caller closes the attribute.
void WorksheetXml::open_cell(std::size_t col) {
    buffer_ += cell_openers_[col];
    buffer_.append(row_number_, row_number_length_);
}

// Always a string cell, never a formula, whatever the text starts with. An
// empty text is left blank: a worksheet has no empty string cell.
void WorksheetXml::append_text_cell(std::size_t col, std::string_view text, std::uint32_t style) {
    if (text.empty()) return;
    std::string_view encoded = text;
    const bool plain = all_plain(text);
    if (!plain) {
        scratch_.clear();
        append_worksheet_text(text, scratch_);
        encoded = scratch_;
    }
    open_cell(col);
    if (style != 0) {
        buffer_ += "\" s=\"";
        append_unsigned(style, buffer_);
    }
    // White space at either end is kept only when the element says so.
    const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    buffer_ += is_space(encoded.front()) || is_space(encoded.back())
                   ? "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                   : "\" t=\"inlineStr\"><is><t>";
    if (plain)
        buffer_ += encoded;
    else
        append_markup_escaped(encoded, buffer_);
    buffer_ += "</t></is></c>";
}

void WorksheetXml::append_number_cell(std::size_t col, std::string_view number, std::uint32_t style) {
    open_cell(col);
    if (style != 0) {
        buffer_ += "\" s=\"";
        append_unsigned(style, buffer_);
    }
    buffer_ += "\"><v>";
    buffer_ += number;
    buffer_ += "</v></c>";
}

void WorksheetXml::append_blank_cell(std::size_t col, std::uint32_t style) {
    open_cell(col);
    buffer_ += "\" s=\"";
    append_unsigned(style, buffer_);
    buffer_ += "\"/>";
}

// The cell format of a number with its source's format `format` (none:
// General, or the fill alone).
std::uint32_t WorksheetXml::number_style(bool changed, FormatId format) const {
    if (format != kNoFormat) return changed ? styles_.changed_formatted[format] : styles_.formatted[format];
    return changed ? styles_.changed : 0;
}

// What a number keeps as a text (beyond 2^53) keeps no number format: the
// text shows as written.
void WorksheetXml::append_whole(std::size_t col, std::int64_t v, bool changed, FormatId format) {
    const std::uint32_t style = changed ? styles_.changed : 0;
    if (v > -kMaxExactWhole && v < kMaxExactWhole) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        return append_number_cell(col, {digits, static_cast<std::size_t>(end - digits)}, number_style(changed, format));
    }
    scratch_.clear();
    append_whole_text(v, scratch_);
    const std::string digits = scratch_;
    append_text_cell(col, digits, style);
}

// A worksheet cannot hold not-a-number or an infinity: not-a-number is a
// missing value and stays blank; an infinity is written as its text ("inf",
// "-inf") so that it is not lost.
void WorksheetXml::append_decimal(std::size_t col, double v, bool changed, FormatId format) {
    if (std::isnan(v)) return;
    if (std::isinf(v)) return append_text_cell(col, v > 0 ? "inf" : "-inf", changed ? styles_.changed : 0);
    char buf[32];
    append_number_cell(col, shortest_double(v, buf), number_style(changed, format));
}

// A date-time the 1900 system cannot show (before 1900, after 9999) is
// written as its text form, as Excel itself keeps such dates; a not-a-time
// value is a missing value and stays blank. A date-time shows with its
// source's date or time format where it has one, else with the format of
// its shape.
void WorksheetXml::append_datetime(std::size_t col, DateTime v, bool changed, FormatId format) {
    if (!std::isfinite(v.days)) return;
    const auto serial = to_serial_1900(v);
    if (!serial) {
        scratch_.clear();
        append_datetime_text(v, scratch_);
        const std::string text = scratch_;
        return append_text_cell(col, text, changed ? styles_.changed : 0);
    }
    const CellStyles& s = styles_;
    char buf[32];
    if (format != kNoFormat && table_.number_formats().get(format).date)
        return append_number_cell(col, shortest_double(serial->serial, buf), number_style(changed, format));
    const std::uint32_t style = serial->shape == SerialShape::Date ? (changed ? s.changed_date : s.date)
                                : serial->shape == SerialShape::DateTime
                                    ? (changed ? s.changed_date_time : s.date_time)
                                    : (changed ? s.changed_time_of_day : s.time_of_day);
    append_number_cell(col, shortest_double(serial->serial, buf), style);
}

}  // namespace brelvo
