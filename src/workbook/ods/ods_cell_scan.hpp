#pragma once
// Rows and cells of a content part scanned straight from the tokenizer's
// buffer, for the reader's fast path. LibreOffice spells every cell the
// same few ways:
//
//   <table:table-row table:style-name="ro1">
//   <table:table-cell office:value-type="float" office:value="4096"
//       calcext:value-type="float"><text:p>4096</text:p></table:table-cell>
//
// so the names it writes are matched whole, each in one comparison of a
// fixed length, instead of byte by byte. Any other spelling (another
// prefix, white space around '=', single quotes, other content) goes
// through the general scan of xml_scan.hpp, which reads by local name as
// the tokenizer does: a tag is read the same either way, only faster.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "workbook/xml/xml_scan.hpp"

namespace brelvo::ods_scan {

using xml_scan::Scan;

/// The attributes of a row or a cell that the reader reads.
enum class Attr : std::uint8_t {
    ColumnsRepeated,
    RowsRepeated,
    ValueType,
    Value,
    DateValue,
    TimeValue,
    BooleanValue,
    StringValue,
    Formula,
    StyleName,
};
inline constexpr std::size_t kAttrs = 10;

/// The local name of each, as the general path asks the tokenizer for it.
inline constexpr std::array<std::string_view, kAttrs> kAttrNames = {
    "number-columns-repeated", "number-rows-repeated", "value-type", "value",   "date-value",
    "time-value",              "boolean-value",        "string-value", "formula", "style-name"};

/// LibreOffice marks an error in its own attribute beside office:value-type.
inline constexpr std::string_view kCalcextValueType = "calcext:value-type";

/// The attributes of one start tag that matter, raw (undecoded): the first
/// of each local name, as XmlTokenizer::attribute finds them, and whether
/// the first calcext:value-type says "error".
class TagAttributes {
public:
    /// Forgets every attribute, for the next tag.
    void clear() {
        present_ = 0;
        calcext_seen_ = false;
        error_ = false;
    }
    bool has(Attr a) const { return (present_ >> index(a)) & 1u; }
    std::string_view get(Attr a) const { return raw_[index(a)]; }
    bool error() const { return error_; }

    /// Keeps `value` for `a` unless an earlier attribute gave one.
    void take(Attr a, std::string_view value) {
        const auto bit = static_cast<std::uint16_t>(1u << index(a));
        if (present_ & bit) return;
        present_ |= bit;
        raw_[index(a)] = value;
    }
    /// The first calcext:value-type.
    void take_calcext_type(std::string_view value) {
        if (calcext_seen_) return;
        calcext_seen_ = true;
        error_ = value == "error";
    }
    /// An attribute by its qualified name, however it is spelt.
    void note(std::string_view qname, std::string_view value) {
        const std::string_view local = xml_scan::local_of(qname);
        for (std::size_t i = 0; i < kAttrs; ++i) {
            if (xml_scan::same(local, kAttrNames[i])) {
                take(static_cast<Attr>(i), value);
                break;
            }
        }
        if (xml_scan::same(qname, kCalcextValueType)) take_calcext_type(value);
    }

private:
    static std::size_t index(Attr a) { return static_cast<std::size_t>(a); }

    // Only the values marked present are read: nothing to clear per tag.
    std::array<std::string_view, kAttrs> raw_;
    std::uint16_t present_ = 0;
    bool calcext_seen_ = false;
    bool error_ = false;
};

namespace detail {

/// Whether the bytes at `p` begin with the literal `lit` (its terminating
/// NUL left out); one fixed-length comparison.
template <std::size_t N>
inline bool at(const char* p, const char* end, const char (&lit)[N]) {
    return static_cast<std::size_t>(end - p) >= N - 1 && std::memcmp(p, lit, N - 1) == 0;
}

/// What an attribute LibreOffice writes is to the reader.
enum class Known : std::uint8_t { None, Take, CalcextType, Ignored };

/// When the attribute at `i` is one LibreOffice writes, with its value in
/// double quotes right after '=': what it is, which Attr it gives, and the
/// start of its value. The letters after the prefix pick the one name it
/// can be, which is then compared whole.
inline Known known_attribute(const char* i, const char* end, Attr& attr, const char*& value) {
    const auto is = [&]<std::size_t N>(const char (&lit)[N], Attr a, Known known) {
        if (!at(i, end, lit)) return Known::None;
        attr = a;
        value = i + (N - 1);
        return known;
    };
    constexpr Known take = Known::Take, ignored = Known::Ignored;
    // Near the end of the bytes the general scan reads the name (and asks
    // for more); here every letter looked at is there.
    if (end - i < 32) return Known::None;
    if (i[0] == 'o' && i[6] == ':') {
        switch (i[7]) {
            case 'v':
                return i[12] == '-' ? is("office:value-type=\"", Attr::ValueType, take)
                                    : is("office:value=\"", Attr::Value, take);
            case 'd': return is("office:date-value=\"", Attr::DateValue, take);
            case 't': return is("office:time-value=\"", Attr::TimeValue, take);
            case 'b': return is("office:boolean-value=\"", Attr::BooleanValue, take);
            case 's': return is("office:string-value=\"", Attr::StringValue, take);
            case 'c': return is("office:currency=\"", Attr::Value, ignored);
            default: return Known::None;
        }
    }
    if (i[0] == 't' && i[5] == ':') {
        switch (i[6]) {
            case 's': return is("table:style-name=\"", Attr::StyleName, take);
            case 'f': return is("table:formula=\"", Attr::Formula, take);
            case 'c': return is("table:content-validation-name=\"", Attr::Value, ignored);
            case 'n':
                if (i[13] == 'c')
                    return i[21] == 'r' ? is("table:number-columns-repeated=\"", Attr::ColumnsRepeated, take)
                                        : is("table:number-columns-spanned=\"", Attr::Value, ignored);
                return i[18] == 'r' ? is("table:number-rows-repeated=\"", Attr::RowsRepeated, take)
                                    : is("table:number-rows-spanned=\"", Attr::Value, ignored);
            default: return Known::None;
        }
    }
    if (i[0] == 'c') return is("calcext:value-type=\"", Attr::ValueType, Known::CalcextType);
    return Known::None;
}

/// The end of the value of the attribute at `i`, scanned as the general
/// scan scans it, noting it in `a`; false at the end of the bytes or at
/// anything the general scan would not take (Other in `s`).
inline bool general_attribute(const char*& i, const char* end, TagAttributes& a, Scan& s) {
    const char* name = i;
    while (i != end && !xml_scan::is_name_end(*i)) ++i;
    s = Scan::NeedMore;
    if (i == end) return false;
    s = Scan::Other;
    if (i == name) return false;
    const std::string_view qname(name, static_cast<std::size_t>(i - name));
    while (i != end && xml_scan::is_space(*i)) ++i;
    if (i == end) return s = Scan::NeedMore, false;
    if (*i != '=') return false;
    ++i;
    while (i != end && xml_scan::is_space(*i)) ++i;
    if (i == end) return s = Scan::NeedMore, false;
    const char quote = *i;
    if (quote != '"' && quote != '\'') return false;
    const char* value = ++i;
    while (i != end && *i != quote) ++i;
    if (i == end) return s = Scan::NeedMore, false;
    a.note(qname, std::string_view(value, static_cast<std::size_t>(i - value)));
    ++i;
    return true;
}

}  // namespace detail

/// What a start tag opens, of what the fast path reads.
enum class Element : std::uint8_t { Cell, CoveredCell, Row, Other };

/// A start tag as scanned: what xml_scan::StartTag holds, what it opens,
/// and whether it is named "table:table-cell", as LibreOffice names cells.
struct Tag : xml_scan::StartTag {
    Element element = Element::Other;
    bool libreoffice_cell = false;
};

namespace detail {

/// Whether the bytes at `i` are `lit` then a value up to a '"': the value
/// goes to `value` and `i` past its quote.
template <std::size_t N>
inline bool literal_then_value(const char*& i, const char* end, const char (&lit)[N], std::string_view& value) {
    if (!at(i, end, lit)) return false;
    const char* v = i + (N - 1);
    const char* close = xml_scan::find_byte(v, end, '"');
    if (close == nullptr) return false;
    value = std::string_view(v, static_cast<std::size_t>(close - v));
    i = close + 1;
    return true;
}

/// The attributes of the cells LibreOffice writes most, exactly as it
/// writes them, after the cell's name at `i`: a text, a number, a date in
/// its style, a formula's number, and the empty cells repeated to the end
/// of a row. Each is a few comparisons for the whole tag; nothing is noted
/// unless the whole tag is one of them.
inline bool libreoffice_cell_shape(const char* i, const char* end, Tag& tag, TagAttributes& a) {
    static constexpr char kText[] = " office:value-type=\"string\" calcext:value-type=\"string\">";
    static constexpr char kNumber[] = " office:value-type=\"float\" office:value=\"";
    static constexpr char kNumberEnd[] = " calcext:value-type=\"float\">";
    static constexpr char kStyle[] = " table:style-name=\"";
    static constexpr char kDate[] = " office:value-type=\"date\" office:date-value=\"";
    static constexpr char kDateEnd[] = " calcext:value-type=\"date\">";
    static constexpr char kFormula[] = " table:formula=\"";
    static constexpr char kRepeated[] = " table:number-columns-repeated=\"";
    std::string_view first, second;
    const char* q = i;
    if (at(q, end, kText)) {
        a.take(Attr::ValueType, "string");
        a.take_calcext_type("string");
        tag.self_closing = false;
        tag.after = q + (sizeof kText - 1);
        return true;
    }
    const auto number_after = [&](Attr before) {
        // `first`, when given, is the attribute before the value type.
        if (!literal_then_value(q, end, kNumber, second) || !at(q, end, kNumberEnd)) return false;
        if (before != Attr::ValueType) a.take(before, first);
        a.take(Attr::ValueType, "float");
        a.take(Attr::Value, second);
        a.take_calcext_type("float");
        tag.self_closing = false;
        tag.after = q + (sizeof kNumberEnd - 1);
        return true;
    };
    if (at(q, end, kNumber)) return number_after(Attr::ValueType);
    if (literal_then_value(q, end, kFormula, first)) return number_after(Attr::Formula);
    if (literal_then_value(q, end, kStyle, first)) {
        if (!literal_then_value(q, end, kDate, second) || !at(q, end, kDateEnd)) return false;
        a.take(Attr::StyleName, first);
        a.take(Attr::ValueType, "date");
        a.take(Attr::DateValue, second);
        a.take_calcext_type("date");
        tag.self_closing = false;
        tag.after = q + (sizeof kDateEnd - 1);
        return true;
    }
    if (literal_then_value(q, end, kRepeated, first)) {
        if (end - q < 2 || q[0] != '/' || q[1] != '>') return false;
        a.take(Attr::ColumnsRepeated, first);
        tag.self_closing = true;
        tag.after = q + 2;
        return true;
    }
    return false;
}

}  // namespace detail

/// Scans the start tag whose '<' is at `p` (p[1] must be neither '/', '?'
/// nor '!'), noting its attributes in `a`; the same tag as
/// xml_scan::start_tag reads.
inline Scan start_tag(const char* p, const char* end, Tag& tag, TagAttributes& a) {
    static constexpr char kCell[] = "table:table-cell";
    const char* i = p + 1;
    if (detail::at(i, end, kCell) && end - i > 16 && xml_scan::is_name_end(i[16])) {
        i += 16;
        tag.qname = std::string_view(p + 1, 16);
        tag.local = tag.qname.substr(6);
        tag.element = Element::Cell;
        tag.libreoffice_cell = true;
        if (detail::libreoffice_cell_shape(i, end, tag, a)) return Scan::Done;
    } else {
        while (i != end && !xml_scan::is_name_end(*i)) ++i;
        if (i == end) return Scan::NeedMore;
        if (i == p + 1) return Scan::Other;
        tag.qname = std::string_view(p + 1, static_cast<std::size_t>(i - p - 1));
        tag.local = xml_scan::local_of(tag.qname);
        tag.element = xml_scan::same(tag.local, "table-cell")           ? Element::Cell
                      : xml_scan::same(tag.local, "covered-table-cell") ? Element::CoveredCell
                      : xml_scan::same(tag.local, "table-row")          ? Element::Row
                                                                        : Element::Other;
    }
    for (;;) {
        if (const auto ended = xml_scan::tag_end(i, end, tag)) return *ended;
        Attr attr{};
        const char* value = nullptr;
        const detail::Known known = detail::known_attribute(i, end, attr, value);
        if (known == detail::Known::None) {
            Scan s;
            if (!detail::general_attribute(i, end, a, s)) return s;
            continue;
        }
        const char* close = xml_scan::find_byte(value, end, '"');
        if (close == nullptr) return Scan::NeedMore;
        const std::string_view raw(value, static_cast<std::size_t>(close - value));
        if (known == detail::Known::Take) {
            a.take(attr, raw);
        } else if (known == detail::Known::CalcextType) {
            a.take(Attr::ValueType, raw);
            a.take_calcext_type(raw);
        }
        i = close + 1;
    }
}

/// The content of a cell named "table:table-cell" after its start tag, when it is
/// one paragraph of plain text (no markup: `raw` is its text as it stands,
/// with `decode` set when it holds references or carriage returns)
/// followed by the cell's end tag, as LibreOffice writes nearly every cell.
/// False for anything else, and when the bytes end first: the general scan
/// of the cell's content then tells which.
inline bool plain_paragraph(const char* p, const char* end, std::string_view& raw, bool& decode, const char*& after) {
    static constexpr char kOpen[] = "<text:p>";
    static constexpr char kClose[] = "</text:p></table:table-cell>";
    if (!detail::at(p, end, kOpen)) return false;
    const char* text = p + (sizeof kOpen - 1);
    bool references = false;
    const char* close = xml_scan::find_text_end(text, end, references);
    if (close == nullptr || !detail::at(close, end, kClose)) return false;
    raw = std::string_view(text, static_cast<std::size_t>(close - text));
    decode = references;
    after = close + (sizeof kClose - 1);
    return true;
}

/// The same content when the paragraph also holds spaces spelt as
/// elements, `<text:s/>` or `<text:s text:c="N"/>`, as LibreOffice spells
/// a cell's leading, trailing and repeated spaces. Appends the text to
/// `out`: character data through `append(raw, out)` (which decodes it),
/// each text:s as its spaces, counted in `spaces`, which may not pass
/// `max_spaces`. NeedMore when the bytes end first; Other for anything
/// else, and for more spaces (the general path then says whether they are
/// too many).
template <class Append>
Scan paragraph_with_spaces(const char* p, const char* end, std::string& out, std::size_t& spaces,
                           std::size_t max_spaces, Append&& append, const char*& after) {
    static constexpr char kOpen[] = "<text:p>";
    static constexpr char kClose[] = "</text:p></table:table-cell>";
    static constexpr char kSpace[] = "<text:s/>";
    static constexpr char kSpaces[] = "<text:s text:c=\"";
    // Whichever of them comes next is whole within the bytes, or more are needed.
    constexpr std::size_t kLongest = sizeof kClose - 1;
    if (static_cast<std::size_t>(end - p) < kLongest) return Scan::NeedMore;
    if (!detail::at(p, end, kOpen)) return Scan::Other;
    const char* q = p + (sizeof kOpen - 1);
    for (;;) {
        const void* found = std::memchr(q, '<', static_cast<std::size_t>(end - q));
        if (found == nullptr) return Scan::NeedMore;
        const char* lt = static_cast<const char*>(found);
        if (static_cast<std::size_t>(end - lt) < kLongest) return Scan::NeedMore;
        if (lt != q) append(std::string_view(q, static_cast<std::size_t>(lt - q)), out);
        if (detail::at(lt, end, kClose)) {
            after = lt + kLongest;
            return Scan::Done;
        }
        std::size_t n = 1;
        if (detail::at(lt, end, kSpace)) {
            q = lt + (sizeof kSpace - 1);
        } else if (detail::at(lt, end, kSpaces)) {
            // A count of a few digits: anything longer or odder is the
            // general path's to read.
            const char* d = lt + (sizeof kSpaces - 1);
            const char* digits = d;
            n = 0;
            while (d != end && *d >= '0' && *d <= '9' && d - digits < 6) n = n * 10 + static_cast<std::size_t>(*d++ - '0');
            if (end - d < 3) return Scan::NeedMore;
            if (d == digits || d[0] != '"' || d[1] != '/' || d[2] != '>') return Scan::Other;
            q = d + 3;
        } else {
            return Scan::Other;
        }
        if (n > max_spaces - spaces) return Scan::Other;
        spaces += n;
        out.append(n, ' ');
    }
}

}  // namespace brelvo::ods_scan
