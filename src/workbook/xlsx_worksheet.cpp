#include "workbook/xlsx_worksheet.hpp"

#include <charconv>
#include <cmath>

#include "workbook/excel_dates.hpp"
#include "workbook/failure.hpp"
#include "workbook/ooxml_text.hpp"
#include "workbook/xml_tokenizer.hpp"

namespace brelvo {
namespace {

constexpr std::size_t kMaxRows = 1'048'576;
constexpr std::size_t kMaxColumns = 16'384;
constexpr double kTwo53 = 9007199254740992.0;

enum class CellType : std::uint8_t { Number, Shared, Inline, FormulaText, Boolean, Error, IsoDate, Unknown };

CellType cell_type(std::string_view t) {
    if (t.empty() || t == "n") return CellType::Number;
    if (t == "s") return CellType::Shared;
    if (t == "str") return CellType::FormulaText;
    if (t == "inlineStr") return CellType::Inline;
    if (t == "b") return CellType::Boolean;
    if (t == "e") return CellType::Error;
    if (t == "d") return CellType::IsoDate;
    return CellType::Unknown;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A decimal integer of at most 15 digits (exact in a double), or false.
bool parse_small_int(std::string_view s, std::int64_t& out) {
    std::size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (negative) i = 1;
    const std::size_t digits = s.size() - i;
    if (digits == 0 || digits > 15) return false;
    std::int64_t v = 0;
    for (; i < s.size(); ++i) {
        const unsigned d = static_cast<unsigned>(s[i] - '0');
        if (d > 9) return false;
        v = v * 10 + d;
    }
    out = negative ? -v : v;
    return true;
}

bool parse_double(std::string_view s, double& out) {
    s = trim(s);
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size() && std::isfinite(out);
}

bool parse_index(std::string_view s, std::size_t& out) {
    s = trim(s);
    if (s.empty()) return false;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

// "B12" → column 1, row 12 (row 0 when the reference has no digits).
bool parse_cell_ref(std::string_view r, std::size_t& col, std::size_t& row) {
    std::size_t i = 0, c = 0;
    while (i < r.size()) {
        char ch = r[i];
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        if (ch < 'A' || ch > 'Z') break;
        c = c * 26 + static_cast<std::size_t>(ch - 'A' + 1);
        if (c > kMaxColumns) return false;
        ++i;
    }
    if (i == 0) return false;
    std::size_t rw = 0;
    for (; i < r.size(); ++i) {
        const unsigned d = static_cast<unsigned>(r[i] - '0');
        if (d > 9) return false;
        rw = rw * 10 + d;
        if (rw > kMaxRows) return false;
    }
    col = c - 1;
    row = rw;
    return true;
}

// One pass over one worksheet part.
class WorksheetReader {
public:
    WorksheetReader(XmlTokenizer& xml, std::uint64_t part_size, const std::string& sheet_name,
                    const WorksheetContext& ctx, SheetTable& table, std::vector<CellValue>& header)
        : xml_(xml), part_size_(part_size), sheet_(sheet_name), ctx_(ctx), table_(table), header_(header) {}

    void run();

private:
    using K = XmlTokenizer::Kind;
    void read_cell();
    void read_value_text();
    void read_inline_text();
    void commit(CellType type, std::size_t style);
    void put_text(std::size_t col, std::string_view text);
    void put_text_id(std::size_t col, StringPool::Id id);
    void put_number(std::size_t col, double v, bool date);
    void put_whole(std::size_t col, std::int64_t v);
    void put_datetime(std::size_t col, DateTime v);
    void put_boolean(std::size_t col, bool v);
    void make_room(std::size_t col);
    [[noreturn]] void too_big() const;

    void note_dimension();

    XmlTokenizer& xml_;
    std::uint64_t part_size_ = 0;
    std::size_t rows_hint_ = 0;  // data rows the sheet announces, within reason
    const std::string& sheet_;
    const WorksheetContext& ctx_;
    SheetTable& table_;
    std::vector<CellValue>& header_;

    std::size_t row_ = 0;   // 1-based row of the current row element
    std::size_t col_ = 0;   // 0-based column of the current cell
    bool have_col_ = false; // whether a cell came before in this row
    std::string value_;     // the current cell's text, reused
    bool has_value_ = false;
};

void WorksheetReader::run() {
    K k;
    while ((k = xml_.next()) != K::End) {
        if (k != K::StartTag) continue;
        if (xml_.is("sheetData")) break;
        if (xml_.is("dimension")) note_dimension();
    }
    if (k == K::End) return;  // a sheet without cells
    const std::size_t data_depth = xml_.depth();
    while ((k = xml_.next()) != K::End) {
        if (k == K::EndTag) {
            if (xml_.depth() == data_depth) return;  // the rest of the part holds no cells
            continue;
        }
        if (k != K::StartTag) continue;
        if (xml_.is("c")) {
            read_cell();
        } else if (xml_.is("row")) {
            std::string_view r;
            if (xml_.attribute("r", r)) {
                std::size_t n = 0;
                if (!parse_index(r, n) || n == 0 || n > kMaxRows) xml_.fail();
                row_ = n;
            } else {
                if (++row_ > kMaxRows) xml_.fail();
            }
            have_col_ = false;
        }
    }
}

// The declared dimension ("A1:H1000001") only sizes a reservation, and only
// as far as the part could hold that many rows with values (a row with a
// value takes at least 15 bytes of XML); it allocates nothing by itself.
void WorksheetReader::note_dimension() {
    std::string_view ref;
    if (!xml_.attribute("ref", ref)) return;
    const auto colon = ref.find(':');
    std::size_t col = 0, last_row = 0;
    if (!parse_cell_ref(colon == std::string_view::npos ? ref : ref.substr(colon + 1), col, last_row)) return;
    if (last_row < 2) return;
    rows_hint_ = static_cast<std::size_t>(std::min<std::uint64_t>(last_row - 1, part_size_ / 15));
}

void WorksheetReader::read_cell() {
    std::string_view raw;
    if (xml_.attribute("r", raw)) {
        std::size_t col = 0, row = 0;
        if (!parse_cell_ref(raw, col, row)) xml_.fail();
        col_ = col;
        if (row_ == 0) row_ = row == 0 ? 1 : row;  // a cell outside any row element
    } else {
        col_ = have_col_ ? col_ + 1 : 0;
        if (col_ >= kMaxColumns) xml_.fail();
        if (row_ == 0) row_ = 1;
    }
    have_col_ = true;
    const CellType type = xml_.attribute("t", raw) ? cell_type(raw) : CellType::Number;
    std::size_t style = 0;
    if (xml_.attribute("s", raw) && !parse_index(raw, style)) style = 0;

    has_value_ = false;
    value_.clear();
    const std::size_t depth = xml_.depth();
    K k;
    while ((k = xml_.next()) != K::End) {
        if (k == K::EndTag) {
            if (xml_.depth() == depth) break;
            continue;
        }
        if (k != K::StartTag) continue;
        if (xml_.is("v")) {
            read_value_text();
        } else if (xml_.is("is")) {
            read_inline_text();
        } else {
            xml_.skip_element();  // the formula, extensions
        }
    }
    if (k == K::End) xml_.fail();
    if (has_value_) commit(type, style);
}

void WorksheetReader::read_value_text() {
    // An inline string's own text wins over a stray value element.
    if (has_value_) {
        xml_.skip_element();
        return;
    }
    has_value_ = true;
    const std::size_t depth = xml_.depth();
    K k;
    while ((k = xml_.next()) != K::End) {
        if (k == K::Text) {
            xml_.append_text(value_);
        } else if (k == K::EndTag && xml_.depth() == depth) {
            return;
        } else if (k == K::StartTag) {
            xml_.skip_element();
        }
    }
    xml_.fail();
}

void WorksheetReader::read_inline_text() {
    value_.clear();
    has_value_ = true;
    const std::size_t depth = xml_.depth();
    bool in_t = false;
    K k;
    while ((k = xml_.next()) != K::End) {
        if (k == K::Text) {
            if (in_t) xml_.append_text(value_);
        } else if (k == K::StartTag) {
            if (xml_.is("rPh")) xml_.skip_element();
            else if (xml_.is("t")) in_t = true;
        } else if (k == K::EndTag) {
            if (xml_.depth() == depth) return;
            if (xml_.is("t")) in_t = false;
        }
    }
    xml_.fail();
}

void WorksheetReader::commit(CellType type, std::size_t style) {
    const std::size_t col = col_;
    switch (type) {
        case CellType::Number: {
            const std::string_view v = trim(value_);
            if (v.empty()) return;  // a formula without a cached value
            const bool date = ctx_.styles.is_date(style);
            std::int64_t whole;
            if (!date && parse_small_int(v, whole)) return put_whole(col, whole);
            double d;
            if (!parse_double(v, d)) return put_text(col, value_);  // never drop what the file holds
            return put_number(col, d, date);
        }
        case CellType::Shared: {
            std::size_t index;
            if (!parse_index(value_, index)) {
                if (trim(value_).empty()) return;
                xml_.fail();
            }
            if (index >= ctx_.shared_strings) {
                throw WorkbookError("Il file è danneggiato: il foglio \"" + sheet_ +
                                    "\" usa un testo condiviso che la cartella di lavoro non contiene.");
            }
            return put_text_id(col, static_cast<StringPool::Id>(index));
        }
        case CellType::Inline:
        case CellType::FormulaText:
            decode_x_escapes(value_);
            return put_text(col, value_);
        case CellType::Error: return put_text(col, value_);
        case CellType::Boolean: {
            const std::string_view v = trim(value_);
            if (v == "1" || v == "true" || v == "TRUE") return put_boolean(col, true);
            if (v == "0" || v == "false" || v == "FALSE") return put_boolean(col, false);
            if (v.empty()) return;
            return put_text(col, value_);
        }
        case CellType::IsoDate: {
            DateTime dt;
            if (trim(value_).empty()) return;
            if (parse_iso_datetime(value_, dt)) return put_datetime(col, dt);
            return put_text(col, value_);
        }
        case CellType::Unknown: {
            double d;
            if (parse_double(value_, d)) return put_number(col, d, ctx_.styles.is_date(style));
            if (value_.empty()) return;
            return put_text(col, value_);
        }
    }
}

void WorksheetReader::too_big() const {
    throw WorkbookError("Il foglio \"" + sheet_ + "\" è troppo grande per essere caricato (oltre " +
                        std::to_string(ctx_.max_cells) + " celle).");
}

void WorksheetReader::make_room(std::size_t col) {
    const std::size_t data_row = row_ - 2;
    const std::size_t cols = std::max(table_.column_count(), col + 1);
    const std::size_t rows = std::max(table_.row_count(), data_row + 1);
    if (cols > table_.column_count() || rows > table_.row_count()) {
        if (rows > ctx_.max_cells / cols) too_big();
        if (rows_hint_ > rows) table_.reserve_rows(std::min(rows_hint_, ctx_.max_cells / cols));
        while (table_.row_count() < rows) table_.append_row();
        while (table_.column_count() < cols) table_.add_column(std::string());
    }
}

void WorksheetReader::put_text(std::size_t col, std::string_view text) {
    if (row_ == 1) {
        if (header_.size() <= col) header_.resize(col + 1);
        header_[col] = std::string(text);
        return;
    }
    make_room(col);
    table_.set_text(row_ - 2, col, text);
}

void WorksheetReader::put_text_id(std::size_t col, StringPool::Id id) {
    if (row_ == 1) return put_text(col, table_.strings().get(id));
    make_room(col);
    table_.set_text_id(row_ - 2, col, id);
}

void WorksheetReader::put_number(std::size_t col, double v, bool date) {
    if (date) return put_datetime(col, serial_to_datetime(v, ctx_.date1904));
    if (v == std::floor(v) && std::fabs(v) < kTwo53) return put_whole(col, static_cast<std::int64_t>(v));
    if (row_ == 1) {
        if (header_.size() <= col) header_.resize(col + 1);
        header_[col] = v;
        return;
    }
    make_room(col);
    table_.set_decimal(row_ - 2, col, v);
}

void WorksheetReader::put_whole(std::size_t col, std::int64_t v) {
    if (row_ == 1) {
        if (header_.size() <= col) header_.resize(col + 1);
        header_[col] = v;
        return;
    }
    make_room(col);
    table_.set_whole(row_ - 2, col, v);
}

void WorksheetReader::put_datetime(std::size_t col, DateTime v) {
    if (row_ == 1) {
        if (header_.size() <= col) header_.resize(col + 1);
        header_[col] = v;
        return;
    }
    make_room(col);
    table_.set_datetime(row_ - 2, col, v);
}

void WorksheetReader::put_boolean(std::size_t col, bool v) {
    if (row_ == 1) {
        if (header_.size() <= col) header_.resize(col + 1);
        header_[col] = v;
        return;
    }
    make_room(col);
    table_.set_boolean(row_ - 2, col, v);
}

}  // namespace

void read_worksheet(const ZipPackage& package, const std::string& part, const std::string& sheet_name,
                    const WorksheetContext& context, SheetTable& table, std::vector<CellValue>& header) {
    auto stream = package.open(part);
    XmlTokenizer xml(*stream, part);
    WorksheetReader(xml, stream->size_hint(), sheet_name, context, table, header).run();
}

}  // namespace brelvo
