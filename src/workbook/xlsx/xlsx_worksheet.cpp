#include "workbook/xlsx/xlsx_worksheet.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "workbook/cells/excel_dates.hpp"
#include "workbook/cells/plain_decimal.hpp"
#include "workbook/cells/sheet_limits.hpp"
#include "workbook/cells/table_filler.hpp"
#include "workbook/failure.hpp"
#include "workbook/read_messages.hpp"
#include "workbook/xlsx/ooxml_text.hpp"
#include "workbook/xml/xml_scan.hpp"
#include "workbook/xml/xml_tokenizer.hpp"

namespace brelvo {
namespace {


enum class CellType : std::uint8_t { Number, Shared, Inline, FormulaText, Boolean, Error, IsoDate, Unknown };

CellType cell_type(std::string_view t) {
    // One letter in nearly every cell: decided without comparing strings.
    if (t.size() == 1) {
        switch (t[0]) {
            case 'n': return CellType::Number;
            case 's': return CellType::Shared;
            case 'b': return CellType::Boolean;
            case 'e': return CellType::Error;
            case 'd': return CellType::IsoDate;
            default: return CellType::Unknown;
        }
    }
    if (t.empty()) return CellType::Number;
    if (t == "str") return CellType::FormulaText;
    if (t == "inlineStr") return CellType::Inline;
    return CellType::Unknown;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool parse_double(std::string_view s, double& out) {
    s = trim(s);
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size() && std::isfinite(out);
}

// An index, style or row number in any form the general path accepts.
bool parse_any_index(std::string_view s, std::size_t& out) {
    // Plain digits, the usual form, without the general conversion.
    if (!s.empty() && s.size() <= 9) {
        std::size_t v = 0;
        const char* p = s.data();
        const char* const end = p + s.size();
        for (; p != end; ++p) {
            const unsigned d = static_cast<unsigned>(*p - '0');
            if (d > 9) break;
            v = v * 10 + d;
        }
        if (p == end) {
            out = v;
            return true;
        }
    }
    s = trim(s);
    if (s.empty()) return false;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

// `readable_end`, where given, is the end of the buffer that `s` lies in: as
// long as 8 bytes are there, up to 8 digits are read as one word.
inline bool parse_index(std::string_view s, std::size_t& out, const char* readable_end = nullptr) {
    if (s.size() - 1 < 8 /* 1 to 8 */ && readable_end != nullptr && readable_end - s.data() >= 8) {
        std::uint32_t v = 0;
        if (parse_short_digits(s.data(), s.size(), v)) {
            out = v;
            return true;
        }
    }
    return parse_any_index(s, out);
}

// The column letters at the start of a cell reference, in either case, as
// the 1-based column; `p` is left on the first byte after them. 0 when
// there are none or they name a column beyond the last.
std::size_t column_letters(const char*& p, const char* end) {
    std::size_t c = 0;
    for (; p != end; ++p) {
        // A letter as 0-25; anything else is above.
        const auto letter = static_cast<unsigned>((*p | 0x20) - 'a');
        if (letter > 25) break;
        c = c * 26 + letter + 1;
        if (c > kWorksheetMaxColumns) return 0;
    }
    return c;
}

// "B12" → column 1, row 12 (row 0 when the reference has no digits).
bool parse_cell_ref(std::string_view r, std::size_t& col, std::size_t& row, const char* readable_end = nullptr) {
    const char* p = r.data();
    const char* const end = p + r.size();
    const std::size_t c = column_letters(p, end);
    if (c == 0) return false;
    const auto digits = static_cast<std::size_t>(end - p);
    if (digits >= 1 && digits <= 8 && readable_end != nullptr && readable_end - p >= 8) {
        std::uint32_t rw = 0;
        if (!parse_short_digits(p, digits, rw) || rw > kWorksheetMaxRows) return false;
        col = c - 1;
        row = rw;
        return true;
    }
    // Up to 18 digits cannot overflow, so the row is checked once, after
    // them; more (leading zeros) are checked one by one.
    const bool short_row = end - p <= 18;
    std::size_t rw = 0;
    for (; p != end; ++p) {
        const unsigned d = static_cast<unsigned>(*p - '0');
        if (d > 9) return false;
        rw = rw * 10 + d;
        if (!short_row && rw > kWorksheetMaxRows) return false;
    }
    if (rw > kWorksheetMaxRows) return false;
    col = c - 1;
    row = rw;
    return true;
}

// The attributes of a cell that matter, raw (first occurrence of each).
struct CellTag {
    std::string_view r, t, s;
    bool has_r = false, has_t = false, has_s = false;

    void note(std::string_view local, std::string_view value) {
        if (local.size() != 1) return;
        switch (local[0]) {
            case 'r': if (!has_r) r = value, has_r = true; break;
            case 't': if (!has_t) t = value, has_t = true; break;
            case 's': if (!has_s) s = value, has_s = true; break;
            default: break;
        }
    }
};

// How a cell's value is to be read: its type and its style (cellXfs index).
struct CellFormat {
    CellType type = CellType::Number;
    std::size_t style = 0;
};

inline CellFormat format_of(const CellTag& tag, const char* readable_end = nullptr) {
    CellFormat f;
    if (tag.has_t) f.type = cell_type(tag.t);
    if (tag.has_s && !parse_index(tag.s, f.style, readable_end)) f.style = 0;
    return f;
}

// One cell's content as the fast path found it: the raw text of its value
// (a `<v>` or the `<t>` of a one-run inline string), still to be decoded.
struct CellContent {
    bool has_value = false;
    std::string_view raw;
};

// One pass over one worksheet part. Rows and cells in the shapes writers
// produce go through scan_fast(), straight from the tokenizer's buffer;
// everything else, and anything damaged, through the token-by-token path,
// which reads the same cells the same way and reports what is wrong.
class WorksheetReader {
public:
    WorksheetReader(XmlTokenizer& xml, std::uint64_t part_size, const WorksheetContext& ctx, TableFiller& filler)
        : xml_(xml), part_size_(part_size), sheet_(filler.sheet_name()), ctx_(ctx), filler_(filler) {}

    void run();

private:
    using K = XmlTokenizer::Kind;
    using Scan = xml_scan::Scan;

    void start_row(const std::string_view* r);
    void note_row_digits(std::string_view r);
    // `readable_end`, where given, ends the buffer the tag's or value's
    // bytes lie in (see parse_index()).
    void place_cell(const CellTag& tag, const char* readable_end = nullptr);
    void place_usual_cell(const CellTag& tag, const char* readable_end);
    void read_cell();
    void read_value_text();
    void read_inline_text();

    void scan_fast();
    bool scan_usual_cell(const char* p, const char* end, const char*& after);
    bool scan_usual_row(const char* p, const char* end, const char*& after);
    Scan scan_one(const char* p, const char* end, const char*& after);
    Scan scan_cell(const xml_scan::StartTag& tag, const char* end, CellContent& content, const char*& after);
    void commit_raw(CellFormat format, std::string_view raw, bool decode, const char* readable_end = nullptr);

    void commit(CellFormat format, std::string_view value, const char* readable_end = nullptr);
    // The cell goes into the table (or the header) through the filling
    // every reader shares.
    void put_text(std::size_t col, std::string_view text) { filler_.text(row_, col, text); }
    void put_text_id(std::size_t col, StringPool::Id id) { filler_.text_id(row_, col, id); }
    void put_number(std::size_t col, double v, std::size_t style) {
        filler_.number(row_, col, v, ctx_.styles.is_date(style), ctx_.date1904, ctx_.styles.format(style));
    }
    void put_whole(std::size_t col, std::int64_t v, std::size_t style) {
        filler_.whole(row_, col, v, ctx_.styles.format(style));
    }
    void put_datetime(std::size_t col, DateTime v, std::size_t style) {
        filler_.datetime(row_, col, v, ctx_.styles.format(style));
    }
    void put_boolean(std::size_t col, bool v) { filler_.boolean(row_, col, v); }

    void note_dimension();

    XmlTokenizer& xml_;
    std::uint64_t part_size_ = 0;
    const std::string& sheet_;
    const WorksheetContext& ctx_;
    TableFiller& filler_;

    std::size_t row_ = 0;   // 1-based row of the current row element
    std::size_t col_ = 0;   // 0-based column of the current cell
    bool have_col_ = false; // whether a cell came before in this row
    // The current row's number as its `r` spelt it, when that is up to 8
    // plain digits: the first bytes of row_digits_, as many as
    // row_digits_mask_ selects (no mask: not known that way).
    std::uint64_t row_digits_ = 0;
    std::uint64_t row_digits_mask_ = 0;
    std::size_t row_digits_size_ = 0;
    std::string value_;     // the current cell's text, reused
    std::string escaped_;   // a text with _xHHHH_ escapes while it is decoded
    bool has_value_ = false;
};

// A fast-path element longer than this goes to the general path rather than
// growing the buffer to hold it whole.
constexpr std::size_t kMaxFastElement = std::size_t{64} << 10;

void WorksheetReader::run() {
    K k;
    while ((k = xml_.next()) != K::End) {
        if (k != K::StartTag) continue;
        if (xml_.is("sheetData")) break;
        if (xml_.is("dimension")) note_dimension();
    }
    if (k == K::End) return;  // a sheet without cells
    const std::size_t data_depth = xml_.depth();
    for (;;) {
        if (ctx_.fast_path && xml_.between_tokens()) scan_fast();
        k = xml_.next();
        if (k == K::End) return;
        if (k == K::EndTag) {
            if (xml_.depth() == data_depth) return;  // the rest of the part holds no cells
            continue;
        }
        if (k != K::StartTag) continue;
        if (xml_.is("c")) {
            read_cell();
        } else if (xml_.is("row")) {
            std::string_view r;
            start_row(xml_.attribute("r", r) ? &r : nullptr);
        }
    }
}

void WorksheetReader::start_row(const std::string_view* r) {
    row_digits_mask_ = 0;
    if (r != nullptr) {
        std::size_t n = 0;
        if (!parse_index(*r, n) || n == 0 || n > kWorksheetMaxRows) xml_.fail();
        row_ = n;
        note_row_digits(*r);
    } else {
        if (++row_ > kWorksheetMaxRows) xml_.fail();
    }
    have_col_ = false;
}

void WorksheetReader::note_row_digits(std::string_view r) {
    constexpr std::size_t kWord = sizeof row_digits_;
    if (r.size() > kWord) return;
    unsigned char digits[kWord] = {}, mask[kWord] = {};
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (r[i] < '0' || r[i] > '9') return;
        digits[i] = static_cast<unsigned char>(r[i]);
        mask[i] = 0xFF;
    }
    // In memory order, as the cells' digits are loaded.
    std::memcpy(&row_digits_, digits, kWord);
    std::memcpy(&row_digits_mask_, mask, kWord);
    row_digits_size_ = r.size();
}

// Nearly every cell's reference is its column's letters and the digits its
// row element spelt: then only the letters need reading, and the digits a
// comparison with the row's, 8 bytes at once where the buffer has them.
// Anything else goes to place_cell().
void WorksheetReader::place_usual_cell(const CellTag& tag, const char* readable_end) {
    if (tag.has_r && row_digits_mask_ != 0) {
        const char* p = tag.r.data();
        const char* const end = p + tag.r.size();
        const std::size_t c = column_letters(p, end);
        if (c != 0 && static_cast<std::size_t>(end - p) == row_digits_size_ && readable_end - p >= 8) {
            std::uint64_t digits;
            std::memcpy(&digits, p, sizeof digits);
            if (((digits ^ row_digits_) & row_digits_mask_) == 0) {
                col_ = c - 1;
                have_col_ = true;
                return;
            }
        }
    }
    place_cell(tag, readable_end);
}

void WorksheetReader::place_cell(const CellTag& tag, const char* readable_end) {
    if (tag.has_r) {
        std::size_t col = 0, row = 0;
        if (!parse_cell_ref(tag.r, col, row, readable_end)) xml_.fail();
        col_ = col;
        if (row_ == 0) row_ = row == 0 ? 1 : row;  // a cell outside any row element
    } else {
        col_ = have_col_ ? col_ + 1 : 0;
        if (col_ >= kWorksheetMaxColumns) xml_.fail();
        if (row_ == 0) row_ = 1;
    }
    have_col_ = true;
}

// Reads rows and cells straight from the buffer for as long as they have
// the usual shapes; returns at the first thing it leaves to next().
void WorksheetReader::scan_fast() {
    for (;;) {
        const std::string_view in = xml_.unread();
        const char* p = in.data();
        const char* end = p + in.size();
        const char* after = nullptr;
        // Character data between rows and cells means nothing to the reader.
        const char* lt = xml_scan::find_lt(p, end);
        if (lt == nullptr) {
            xml_.consume(in.size());
            if (!xml_.read_more()) return;
            continue;
        }
        xml_.consume(static_cast<std::size_t>(lt - p));
        if (scan_usual_cell(lt, end, after) || scan_usual_row(lt, end, after)) {
            xml_.consume(static_cast<std::size_t>(after - lt));
            continue;
        }
        const Scan scan = scan_one(lt, end, after);
        if (scan == Scan::Done) {
            xml_.consume(static_cast<std::size_t>(after - lt));
            continue;
        }
        if (scan == Scan::Other || static_cast<std::size_t>(end - lt) >= kMaxFastElement || !xml_.read_more()) return;
    }
}

// The attributes of a usual row or cell start tag from `i`, each after one
// space and in double quotes, into `tag`; `i` is left after the last. False
// for any other spelling, or too few bytes.
[[gnu::always_inline]] inline bool scan_usual_attributes(const char*& i, const char* end, CellTag& tag) {
    while (i != end && *i == ' ') {
        const char* name = ++i;
        // The attributes that matter have one-letter names.
        if (end - i >= 2 && i[1] == '=' && !xml_scan::is_name_end(*i)) {
            ++i;
        } else {
            while (i != end && !xml_scan::is_name_end(*i)) ++i;
        }
        if (end - i < 2 || i == name || i[0] != '=' || i[1] != '"') return false;
        const char* value = i + 2;
        const char* quote = xml_scan::find_byte(value, end, '"');
        if (quote == nullptr) return false;
        const std::string_view attribute(name, static_cast<std::size_t>(i - name));
        tag.note(attribute.size() == 1 ? attribute : xml_scan::local_of(attribute),
                 std::string_view(value, static_cast<std::size_t>(quote - value)));
        i = quote + 1;
    }
    return true;
}

// A row start tag in the usual shape, `<row` and its attributes as
// scan_usual_attributes() takes them, then `>` or `/>`; anything else is
// left to scan_one(), which reads these the same way.
bool WorksheetReader::scan_usual_row(const char* p, const char* end, const char*& after) {
    constexpr std::string_view kRow = "<row ";
    if (static_cast<std::size_t>(end - p) < kRow.size() || !xml_scan::starts_with(p, kRow)) return false;
    CellTag row;
    const char* i = p + kRow.size() - 1;
    if (!scan_usual_attributes(i, end, row) || i == end) return false;
    const bool self_closing = *i == '/';
    if (self_closing ? end - i < 2 || i[1] != '>' : *i != '>') return false;
    // The row's own `r` is its only attribute that matters.
    start_row(row.has_r ? &row.r : nullptr);
    if (!self_closing) xml_.open_element("row");
    after = i + (self_closing ? 2 : 1);
    return true;
}

// A whole cell at `p` in the shape nearly every writer gives one: `<c`, its
// attributes each after one space, in double quotes, then `/>`, `></c>` or
// `><v>value</v></c>`, matched byte for byte. Anything else, or too few
// bytes, is left to scan_one(), which reads these the same way; nothing of
// the reader's state changes unless the result is true.
bool WorksheetReader::scan_usual_cell(const char* p, const char* end, const char*& after) {
    constexpr std::string_view kValue = "><v>", kValueEnd = "</v></c>", kEmpty = "></c>";
    if (end - p < 3 || p[1] != 'c' || p[2] != ' ') return false;
    CellTag cell;
    const char* i = p + 2;
    if (!scan_usual_attributes(i, end, cell)) return false;
    const auto left = static_cast<std::size_t>(end - i);
    std::string_view raw;
    bool has_value = false, decode = false;
    if (left >= kValue.size() && xml_scan::starts_with(i, kValue)) {
        const char* text = i + kValue.size();
        const char* lt = xml_scan::find_text_end(text, end, decode);
        if (lt == nullptr || static_cast<std::size_t>(end - lt) < kValueEnd.size() ||
            !xml_scan::starts_with(lt, kValueEnd))
            return false;
        raw = std::string_view(text, static_cast<std::size_t>(lt - text));
        has_value = true;
        after = lt + kValueEnd.size();
    } else if (left >= 2 && i[0] == '/' && i[1] == '>') {
        after = i + 2;
    } else if (left >= kEmpty.size() && xml_scan::starts_with(i, kEmpty)) {
        after = i + kEmpty.size();
    } else {
        return false;
    }
    place_usual_cell(cell, end);
    if (has_value) commit_raw(format_of(cell, end), raw, decode, end);
    if (ctx_.fast_cells != nullptr) ++*ctx_.fast_cells;
    return true;
}

// One row start tag, row end tag or whole cell at `p`. Nothing of the
// reader's state changes unless the result is Done.
WorksheetReader::Scan WorksheetReader::scan_one(const char* p, const char* end, const char*& after) {
    if (end - p < 2) return Scan::NeedMore;
    if (p[1] == '/') {
        std::string_view qname;
        const Scan s = xml_scan::any_end_tag(p, end, qname, after);
        if (s != Scan::Done) return s;
        if (!xml_scan::same(xml_scan::local_of(qname), "row") || !xml_.close_element(qname)) return Scan::Other;
        return Scan::Done;
    }
    if (p[1] == '?' || p[1] == '!') return Scan::Other;
    xml_scan::StartTag tag;
    CellTag cell;
    const Scan s = xml_scan::start_tag(p, end, tag, [&](std::string_view local, std::string_view value) {
        cell.note(local, value);
    });
    if (s != Scan::Done) return s;
    if (xml_scan::same(tag.local, "c")) {
        CellContent content;
        const Scan c = scan_cell(tag, end, content, after);
        if (c != Scan::Done) return c;
        place_cell(cell);
        if (content.has_value) commit_raw(format_of(cell), content.raw, xml_scan::needs_decoding(content.raw));
        if (ctx_.fast_cells != nullptr) ++*ctx_.fast_cells;
        return Scan::Done;
    }
    if (xml_scan::same(tag.local, "row")) {
        // The row's own `r` is its only attribute that matters; `cell.r` holds it.
        start_row(cell.has_r ? &cell.r : nullptr);
        if (!tag.self_closing) xml_.open_element(tag.qname);
        after = tag.after;
        return Scan::Done;
    }
    return Scan::Other;
}

// The content of a cell up to its end tag: values, inline strings of one
// run and formulas (skipped); anything else is Other. As in read_cell(), an
// inline string's text replaces what came before, and a value element after
// the first value is ignored.
WorksheetReader::Scan WorksheetReader::scan_cell(const xml_scan::StartTag& tag, const char* end, CellContent& content,
                                                 const char*& after) {
    if (tag.self_closing) {
        after = tag.after;
        return Scan::Done;
    }
    const char* p = tag.after;
    for (;;) {
        const char* lt = xml_scan::find_lt(p, end);
        if (lt == nullptr || lt + 1 == end) return Scan::NeedMore;
        if (lt[1] == '/') return xml_scan::end_tag(lt, end, tag.qname, after);
        if (lt[1] == '?' || lt[1] == '!') return Scan::Other;
        xml_scan::StartTag child;
        const Scan s = xml_scan::start_tag(lt, end, child, [](std::string_view, std::string_view) {});
        if (s != Scan::Done) return s;
        if (xml_scan::same(child.local, "v")) {
            std::string_view raw;
            if (child.self_closing) {
                p = child.after;
            } else {
                const Scan t = xml_scan::text_content(child.after, end, child.qname, raw, p);
                if (t != Scan::Done) return t;
            }
            if (!content.has_value) content = CellContent{true, raw};
        } else if (xml_scan::same(child.local, "is")) {
            std::string_view raw;
            if (child.self_closing) {
                p = child.after;
            } else {
                const Scan t = xml_scan::lone_text_child(child.after, end, child.qname, raw, p);
                if (t != Scan::Done) return t;
            }
            content = CellContent{true, raw};
        } else if (xml_scan::same(child.local, "f")) {
            if (child.self_closing) {
                p = child.after;
            } else {
                std::string_view formula;
                const Scan t = xml_scan::text_content(child.after, end, child.qname, formula, p);
                if (t != Scan::Done) return t;
            }
        } else {
            return Scan::Other;
        }
    }
}

void WorksheetReader::commit_raw(CellFormat format, std::string_view raw, bool decode, const char* readable_end) {
    if (!decode) return commit(format, raw, readable_end);
    value_.clear();
    xml_.decode(raw, value_);
    commit(format, value_);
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
    filler_.set_rows_hint(static_cast<std::size_t>(std::min<std::uint64_t>(last_row - 1, part_size_ / 15)));
}

void WorksheetReader::read_cell() {
    CellTag tag;
    tag.has_r = xml_.attribute("r", tag.r);
    tag.has_t = xml_.attribute("t", tag.t);
    tag.has_s = xml_.attribute("s", tag.s);
    place_cell(tag);
    // The tag's views end with the next token.
    const CellFormat format = format_of(tag);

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
    if (has_value_) commit(format, value_);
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

void WorksheetReader::commit(CellFormat format, std::string_view value, const char* readable_end) {
    const std::size_t col = col_;
    const std::size_t style = format.style;
    switch (format.type) {
        case CellType::Number: {
            PlainDecimal plain;
            // The usual spelling has nothing to trim.
            if (!parse_plain_decimal(value, plain)) {
                const std::string_view v = trim(value);
                if (v.empty()) return;  // a formula without a cached value
                if (!parse_plain_decimal(v, plain)) {
                    double d;
                    if (!parse_double(v, d)) return put_text(col, value);  // never drop what the file holds
                    return put_number(col, d, style);
                }
            }
            if (plain.scale == 0 && !ctx_.styles.is_date(style)) return put_whole(col, plain.whole(), style);
            return put_number(col, plain.value(), style);
        }
        case CellType::Shared: {
            std::size_t index;
            if (!parse_index(value, index, readable_end)) {
                if (trim(value).empty()) return;
                xml_.fail();
            }
            if (index >= ctx_.shared_strings) {
                throw WorkbookError(missing_shared_string_message(sheet_));
            }
            return put_text_id(col, static_cast<StringPool::Id>(index));
        }
        case CellType::Inline:
        case CellType::FormulaText:
            if (value.find("_x") == std::string_view::npos) return put_text(col, value);
            escaped_.assign(value);
            decode_x_escapes(escaped_);
            return put_text(col, escaped_);
        case CellType::Error: return filler_.error(row_, col, value);
        case CellType::Boolean: {
            const std::string_view v = trim(value);
            if (v == "1" || v == "true" || v == "TRUE") return put_boolean(col, true);
            if (v == "0" || v == "false" || v == "FALSE") return put_boolean(col, false);
            if (v.empty()) return;
            return put_text(col, value);
        }
        case CellType::IsoDate: {
            DateTime dt;
            if (trim(value).empty()) return;
            if (parse_iso_datetime(value, dt)) return put_datetime(col, dt, style);
            return put_text(col, value);
        }
        case CellType::Unknown: {
            double d;
            if (parse_double(value, d)) return put_number(col, d, style);
            if (value.empty()) return;
            return put_text(col, value);
        }
    }
}

}  // namespace

void read_worksheet(const ZipPackage& package, const std::string& part, const WorksheetContext& context,
                    TableFiller& filler) {
    // The reader stops after the cells; read_part reads what follows them
    // too, for the part's checksum to be checked, or a damaged part could
    // hand over altered values unnoticed.
    read_part(package, part, [&](PartStream& stream) {
        read_worksheet(stream, stream.size_hint(), part, context, filler);
    });
}

void read_worksheet(ByteSource& source, std::uint64_t size_hint, const std::string& part,
                    const WorksheetContext& context, TableFiller& filler) {
    XmlTokenizer xml(source, part);
    WorksheetReader(xml, size_hint, context, filler).run();
}

}  // namespace brelvo
