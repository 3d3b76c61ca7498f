#include "workbook/ods/ods_content.hpp"

#include <algorithm>
#include <bit>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "workbook/cells/excel_dates.hpp"
#include "workbook/cells/sheet_limits.hpp"
#include "workbook/cells/whole_number.hpp"
#include "workbook/failure.hpp"
#include "workbook/ods/ods_cell_scan.hpp"
#include "workbook/ods/ods_messages.hpp"
#include "workbook/ods/ods_number_styles.hpp"
#include "workbook/ods/ods_text.hpp"
#include "workbook/ods/ods_values.hpp"
#include "workbook/read_messages.hpp"
#include "workbook/xml/xml_scan.hpp"
#include "workbook/xml/xml_skip.hpp"
#include "workbook/xml/xml_tokenizer.hpp"

namespace brelvo {
namespace {

using K = XmlTokenizer::Kind;

// Spaces spelt as elements that all cells of one sheet may stand for: far
// beyond any real sheet, a bound on what a crafted part can make us store.
constexpr std::size_t kSheetExpansion = std::size_t{64} << 20;

// Positions past a worksheet's last row or column all read as "beyond";
// counting further would only risk overflow.
constexpr std::uint64_t kBeyond = std::uint64_t{1} << 40;

std::uint64_t advance(std::uint64_t pos, std::uint64_t by) { return std::min(pos + by, kBeyond); }

// The table is reserved from the content part's size once the first row
// with values gives the sheet's width: LibreOffice spells a cell with a
// value in a hundred bytes or more of XML, and a text in a fraction of its
// cell's (the type twice around its paragraph). Reserving once spares the
// table growing by copies; the room is only claimed when written, and a
// sheet that needs more grows as before.
constexpr std::uint64_t kReservedCellBytes = 128;
constexpr std::uint64_t kReservedTextShare = 8;  // a text byte per this many bytes of XML
constexpr std::uint64_t kMaxReservedTextBytes = std::uint64_t{1} << 30;

// A fast-path cell longer than this goes to the general path rather than
// growing the buffer to hold it whole.
constexpr std::size_t kMaxFastElement = std::size_t{64} << 10;

// A repeat count: a positive decimal integer (saturated far past any limit).
bool parse_repeat(std::string_view raw, std::uint64_t& n) {
    n = 0;
    for (char c : raw) {
        if (c < '0' || c > '9') return false;
        n = std::min(n * 10 + static_cast<std::uint64_t>(c - '0'), kBeyond);
    }
    return !raw.empty() && n != 0;
}

// The repeat count in `attribute` of the current start tag, 1 when absent.
std::uint64_t repeat_count(XmlTokenizer& xml, std::string_view attribute) {
    std::string_view raw;
    if (!xml.attribute(attribute, raw)) return 1;
    std::uint64_t n;
    if (!parse_repeat(raw, n)) xml.fail();
    return n;
}

// What the spreadsheet's settings say about its cells: the null date, day
// 0 of its serial numbers (1899-12-30 unless table:null-date says otherwise).
struct SpreadsheetSettings {
    DateTime null_date{0.0};
    /// The number styles of styles.xml and of the part's automatic styles.
    OdsNumberStyles* styles = nullptr;
};

// Reads table:calculation-settings, whose start tag is current.
void read_calculation_settings(XmlTokenizer& xml, SpreadsheetSettings& settings) {
    const std::size_t depth = xml.depth();
    for (K k = xml.next(); k != K::End; k = xml.next()) {
        if (k == K::EndTag && xml.depth() == depth) return;
        if (k != K::StartTag || !xml.is("null-date")) continue;
        std::string_view raw;
        DateTime date;
        if (xml.attribute("date-value", raw) && parse_iso_datetime(raw, date)) settings.null_date = date;
    }
    xml.fail();
}

// Finds office:spreadsheet and calls `on_table` at the start tag of each of
// its table:table children, in order; `on_table` reads or skips the whole
// element and returns false to stop. The settings before the tables are
// read into `settings`.
template <class OnTable>
void for_each_table(XmlTokenizer& xml, SpreadsheetSettings& settings, OnTable&& on_table) {
    K k;
    while ((k = xml.next()) != K::End) {
        if (k == K::StartTag && xml.is("spreadsheet")) break;
        if (k == K::StartTag && xml.is("automatic-styles") && settings.styles != nullptr) settings.styles->read(xml);
    }
    if (k == K::End) return;  // a document that is no spreadsheet has no sheets
    const std::size_t depth = xml.depth();
    while ((k = xml.next()) != K::End) {
        if (k == K::EndTag && xml.depth() == depth) return;
        if (k != K::StartTag) continue;
        if (xml.is("calculation-settings")) {
            read_calculation_settings(xml, settings);
            continue;
        }
        if (!xml.is("table")) {
            skip_element_fast(xml);  // named ranges, database ranges, validations...
            continue;
        }
        std::string name;
        xml.attribute_text("name", name);
        if (!on_table(name)) return;
    }
    xml.fail();
}

// One sheet's rows and cells, read in one flat loop: a row is open from
// its start tag to its end tag, and its cells wait in `pending_` for the
// row's repeat count. Rows and cells in the shapes LibreOffice writes go
// through scan_fast(), straight from the tokenizer's buffer; everything
// else, and anything damaged, token by token, which reads the same rows
// and cells the same way and reports what is wrong.
class SheetReader {
public:
    SheetReader(XmlTokenizer& xml, const SpreadsheetSettings& settings, const OdsReadOptions& options,
                TableFiller& filler)
        : xml_(xml),
          sheet_(filler.sheet_name()),
          settings_(settings),
          fast_path_(options.fast_path),
          fast_cells_(options.fast_cells),
          part_size_(options.part_size),
          filler_(filler) {}

    void run();

private:
    enum class Type : std::uint8_t { None, Number, Date, Time, Boolean, String, Error, Void, Other };

    enum class Needs : std::uint8_t { Nothing, Text, TextForBoolean };
    using Scan = xml_scan::Scan;
    using Attr = ods_scan::Attr;
    using TagAttributes = ods_scan::TagAttributes;

    void start_row(std::uint64_t repeat);
    void end_row();
    void reserve_for(std::size_t width);
    void read_cell();
    static Type type_of(const TagAttributes& a);
    static bool repeat_of(const TagAttributes& a, Attr which, std::uint64_t& count);
    Needs decide(const TagAttributes& a, Type type, const std::string* string_value, CellRun& cell);
    void finish(Needs needs, Type type, std::string_view text, CellRun& cell);
    void place(const CellRun& cell);

    void scan_fast();
    Scan scan_one(const char* p, const char* end, const char*& after);
    Scan scan_row_end(const char* p, const char* end, const char*& after);
    Scan scan_cell(const ods_scan::Tag& tag, const TagAttributes& a, const char* end, const char*& after);
    Scan scan_cell_content(const xml_scan::StartTag& tag, const char* end, std::string_view& raw, const char*& after);

    void read_column();
    FormatId format_of(const TagAttributes& a);
    [[noreturn]] void beyond_limits() const { throw WorkbookError(ods_beyond_limits_message(sheet_)); }

    static Type type_of(std::string_view t);

    XmlTokenizer& xml_;
    const std::string& sheet_;
    const SpreadsheetSettings& settings_;
    bool fast_path_;
    std::size_t* fast_cells_;
    std::uint64_t part_size_;  // 0 once the table is reserved
    TableFiller& filler_;

    bool in_row_ = false;
    std::uint64_t row_ = 0;         // 0-based sheet row of the current row element
    std::uint64_t row_repeat_ = 1;  // its repeat count
    std::uint64_t col_ = 0;         // 0-based column of the next cell in the row
    // The cells of the current row, waiting for the row's end.
    std::vector<CellRun> pending_;
    TagAttributes scanned_;  // of the tag the fast path is at
    std::string text_;
    std::string string_value_;
    std::size_t sheet_expansion_left_ = kSheetExpansion;

    // Number formats: each cell style's, and each column's default cell
    // style's; the last style name looked up, as cells of a row or column
    // mostly share one.
    std::unordered_map<std::string, FormatId> style_formats_;
    std::vector<FormatId> column_formats_;
    std::string last_style_;
    FormatId last_format_ = kNoFormat;
};

SheetReader::Type SheetReader::type_of(std::string_view t) {
    switch (t.size()) {
        case 4:
            if (t == "date") return Type::Date;
            if (t == "time") return Type::Time;
            if (t == "void") return Type::Void;
            break;
        case 5: if (t == "float") return Type::Number; break;
        case 6: if (t == "string") return Type::String; break;
        case 7: if (t == "boolean") return Type::Boolean; break;
        case 8: if (t == "currency") return Type::Number; break;
        case 10: if (t == "percentage") return Type::Number; break;
        default: break;
    }
    return Type::Other;
}

void SheetReader::run() {
    if (settings_.styles != nullptr) style_formats_ = settings_.styles->cell_formats(filler_.formats());
    const std::size_t depth = xml_.depth();
    for (;;) {
        if (fast_path_ && xml_.between_tokens()) scan_fast();
        const K k = xml_.next();
        if (k == K::End) break;
        if (k == K::EndTag) {
            // Inside a row every element is read or skipped whole: the
            // first end tag is the row's own.
            if (in_row_) {
                end_row();
            } else if (xml_.depth() == depth) {
                return;
            }
            continue;
        }
        if (k != K::StartTag) continue;
        if (in_row_) {
            if (xml_.is("table-cell") || xml_.is("covered-table-cell")) {
                read_cell();
            } else {
                xml_.skip_element();
            }
        } else if (xml_.is("table-row")) {
            start_row(repeat_count(xml_, "number-rows-repeated"));
        } else if (xml_.is("table-column")) {
            read_column();
        } else if (!xml_.is("table-row-group") && !xml_.is("table-header-rows") && !xml_.is("table-rows") &&
                   !xml_.is("table-column-group") && !xml_.is("table-header-columns") && !xml_.is("table-columns")) {
            // Shapes, forms, scenarios: nothing of the grid. The row groups
            // are read through, their rows are the sheet's.
            xml_.skip_element();
        }
    }
    xml_.fail();
}

// A column's default cell style gives its format to the cells of the
// column that name no style of their own (LibreOffice writes a column
// formatted whole so).
void SheetReader::read_column() {
    const std::uint64_t repeat = repeat_count(xml_, "number-columns-repeated");
    FormatId format = kNoFormat;
    std::string name;
    if (!style_formats_.empty() && xml_.attribute_text("default-cell-style-name", name)) {
        const auto it = style_formats_.find(name);
        if (it != style_formats_.end()) format = it->second;
    }
    const std::size_t first = column_formats_.size();
    const std::size_t room = kWorksheetMaxColumns - std::min(first, kWorksheetMaxColumns);
    column_formats_.resize(first + static_cast<std::size_t>(std::min<std::uint64_t>(repeat, room)), format);
    xml_.skip_element();
}

// The format of a number, date or time cell: its own style's, else its
// column's.
FormatId SheetReader::format_of(const TagAttributes& a) {
    if (a.has(Attr::StyleName)) {
        const std::string_view style = a.get(Attr::StyleName);
        if (style == last_style_) return last_format_;
        const auto it = style_formats_.find(std::string(style));
        last_style_.assign(style);
        last_format_ = it != style_formats_.end() ? it->second : kNoFormat;
        return last_format_;
    }
    return col_ < column_formats_.size() ? column_formats_[static_cast<std::size_t>(col_)] : kNoFormat;
}

void SheetReader::start_row(std::uint64_t repeat) {
    in_row_ = true;
    row_repeat_ = repeat;
    pending_.clear();
    col_ = 0;
}

// Puts the row's cells into the sheet `row_repeat_` times. A row without
// values only moves the position, however often it repeats: that is how
// LibreOffice writes the million empty rows below a sheet's last one.
void SheetReader::end_row() {
    in_row_ = false;
    const std::uint64_t first = row_;
    row_ = advance(row_, row_repeat_);
    if (pending_.empty()) return;
    if (first + row_repeat_ > kWorksheetMaxRows) beyond_limits();
    if (part_size_ != 0) {
        std::size_t width = 0;
        for (const CellRun& run : pending_) width = std::max(width, run.col + run.count);
        reserve_for(width);
    }
    filler_.repeated_row(static_cast<std::size_t>(first) + 1, static_cast<std::size_t>(row_repeat_), pending_);
}

void SheetReader::reserve_for(std::size_t width) {
    const std::uint64_t rows = part_size_ / (kReservedCellBytes * width);
    filler_.set_rows_hint(static_cast<std::size_t>(std::min<std::uint64_t>(rows, kWorksheetMaxRows)));
    filler_.set_text_bytes_hint(static_cast<std::size_t>(std::min(part_size_ / kReservedTextShare, kMaxReservedTextBytes)));
    part_size_ = 0;
}

// A cell's type is office:value-type; LibreOffice marks an error (a formula
// whose result is one) only in its own calcext:value-type, next to an
// office:value-type of "string" with an empty value, and shows the error's
// name as the cell's text, which is what the .xlsx reader reads for it.
SheetReader::Type SheetReader::type_of(const TagAttributes& a) {
    if (a.error()) return Type::Error;
    return a.has(Attr::ValueType) ? type_of(a.get(Attr::ValueType)) : Type::None;
}

// The general path: the cell whose start tag is current, token by token.
void SheetReader::read_cell() {
    TagAttributes a;
    for (std::size_t i = 0; i < ods_scan::kAttrs; ++i) {
        std::string_view raw;
        if (xml_.attribute(ods_scan::kAttrNames[i], raw)) a.take(static_cast<Attr>(i), raw);
    }
    std::string_view calcext_type;
    if (xml_.qualified_attribute(ods_scan::kCalcextValueType, calcext_type)) a.take_calcext_type(calcext_type);
    std::uint64_t count;
    if (!repeat_of(a, Attr::ColumnsRepeated, count)) xml_.fail();
    string_value_.clear();
    const bool has_string = xml_.attribute_text("string-value", string_value_);
    CellRun cell{static_cast<std::size_t>(col_), static_cast<std::size_t>(count), {}};
    const Type type = type_of(a);
    const Needs needs = decide(a, type, has_string ? &string_value_ : nullptr, cell);
    if (needs == Needs::Nothing) {
        skip_element_fast(xml_);  // the shown text, annotations
    } else {
        text_.clear();
        TextExpansion budget{kMaxCellTextLength, sheet_expansion_left_};
        const bool within = read_ods_cell_text(xml_, text_, budget);
        sheet_expansion_left_ = budget.left_in_sheet;
        if (!within) throw WorkbookError(ods_text_too_long_message(sheet_));
        finish(needs, type, text_, cell);
    }
    place(cell);
}

bool SheetReader::repeat_of(const TagAttributes& a, Attr which, std::uint64_t& count) {
    count = 1;
    return !a.has(which) || parse_repeat(a.get(which), count);
}

// The value of a cell from its attributes, and whether its shown text is
// needed too: it is the value of a string without office:string-value, of
// an error and of an unknown type, and of a value its attribute does not
// spell as its type (missing, or "1,5" for a float): then the text the
// cell shows is what the file holds. A formula's 1 or 0 needs the text to
// tell whether it is a boolean.
SheetReader::Needs SheetReader::decide(const TagAttributes& a, Type type, const std::string* string_value,
                                       CellRun& cell) {
    switch (type) {
        case Type::Number: {
            double v;
            if (!a.has(Attr::Value) || !parse_ods_number(a.get(Attr::Value), v)) return Needs::Text;
            if (is_whole_number(v)) {
                cell.value = HeldValue::whole(static_cast<std::int64_t>(v), format_of(a));
                if (a.has(Attr::Formula) && (v == 0.0 || v == 1.0)) return Needs::TextForBoolean;
            } else {
                cell.value = HeldValue::decimal(v, format_of(a));
            }
            return Needs::Nothing;
        }
        case Type::Date: {
            DateTime dt;
            if (!a.has(Attr::DateValue) || !parse_iso_datetime(a.get(Attr::DateValue), dt)) return Needs::Text;
            cell.value = HeldValue::datetime(dt, format_of(a));
            return Needs::Nothing;
        }
        case Type::Time: {
            double days;
            if (!a.has(Attr::TimeValue) || !parse_ods_duration(a.get(Attr::TimeValue), days)) return Needs::Text;
            cell.value = HeldValue::datetime(ods_duration_moment(days, settings_.null_date), format_of(a));
            return Needs::Nothing;
        }
        case Type::Boolean: {
            bool b;
            if (!a.has(Attr::BooleanValue) || !parse_ods_boolean(a.get(Attr::BooleanValue), b)) return Needs::Text;
            cell.value = HeldValue::boolean(b);
            return Needs::Nothing;
        }
        case Type::String:
            // A formula's text result, or a text other than the one shown.
            if (string_value == nullptr) return Needs::Text;
            cell.value = HeldValue::text_id(filler_.strings().add(*string_value));
            return Needs::Nothing;
        case Type::Void: return Needs::Nothing;
        case Type::None:
        case Type::Error:
        case Type::Other: return Needs::Text;
    }
    return Needs::Text;
}

// The value once the shown text is known. A formula's result 1 or 0 that
// the cell shows as TRUE or FALSE is the boolean LibreOffice computed (it
// keeps no boolean type for it), and what the .xlsx reader reads for the
// same cell saved as .xlsx. A cell with no type and no text is empty; one
// typed as a string stays a (maybe empty) text, as an empty text result of
// a formula is in an .xlsx.
void SheetReader::finish(Needs needs, Type type, std::string_view text, CellRun& cell) {
    if (needs == Needs::TextForBoolean) {
        if (is_boolean_name(text, cell.value.bits == 1)) cell.value.kind = CellKind::Boolean;
        return;
    }
    if (text.empty() && type != Type::String) return;
    cell.value = HeldValue::text_id(filler_.strings().add(text));
}

void SheetReader::place(const CellRun& cell) {
    if (cell.value.kind != CellKind::Empty) {
        if (col_ + cell.count > kWorksheetMaxColumns) beyond_limits();
        pending_.push_back(cell);
    }
    col_ = advance(col_, cell.count);
}

// ---- the fast path ---------------------------------------------------------
// Rows and cells of the shapes LibreOffice writes (a start tag, then at
// most one paragraph of plain text) are scanned straight from the
// tokenizer's buffer, between its tokens; anything else, damaged input
// included, is left to run() and read_cell(), which read the same rows and
// cells the same way.

// Reads rows and cells from the buffer for as long as they have the usual
// shapes; returns at the first thing it leaves to the tokenizer.
void SheetReader::scan_fast() {
    for (;;) {
        const std::string_view in = xml_.unread();
        const char* p = in.data();
        const char* end = p + in.size();
        const char* lt = xml_scan::find_lt(p, end);
        if (lt == nullptr) {
            xml_.consume(in.size());
            if (!xml_.read_more()) return;
            continue;
        }
        xml_.consume(static_cast<std::size_t>(lt - p));
        const char* after = nullptr;
        const Scan scan = scan_one(lt, end, after);
        if (scan == Scan::Done) {
            xml_.consume(static_cast<std::size_t>(after - lt));
            continue;
        }
        if (scan == Scan::Other || static_cast<std::size_t>(end - lt) >= kMaxFastElement || !xml_.read_more()) return;
    }
}

// One row start tag, row end tag or whole cell at `p`. Nothing of the
// reader's state changes unless the result is Done.
SheetReader::Scan SheetReader::scan_one(const char* p, const char* end, const char*& after) {
    if (end - p < 2) return Scan::NeedMore;
    if (p[1] == '/') return in_row_ ? scan_row_end(p, end, after) : Scan::Other;
    if (p[1] == '?' || p[1] == '!') return Scan::Other;
    // One set of attributes for every tag scanned: cleared, not built anew.
    TagAttributes& a = scanned_;
    a.clear();
    ods_scan::Tag tag;
    const Scan s = ods_scan::start_tag(p, end, tag, a);
    if (s != Scan::Done) return s;
    using ods_scan::Element;
    if (in_row_) {
        if (tag.element != Element::Cell && tag.element != Element::CoveredCell) return Scan::Other;
        const Scan c = scan_cell(tag, a, end, after);
        if (c == Scan::Done && fast_cells_ != nullptr) ++*fast_cells_;
        return c;
    }
    std::uint64_t repeat;
    if (tag.element != Element::Row || !repeat_of(a, Attr::RowsRepeated, repeat)) return Scan::Other;
    start_row(repeat);
    if (tag.self_closing) {
        end_row();
    } else {
        xml_.open_element(tag.qname);
    }
    after = tag.after;
    return Scan::Done;
}

// The end tag of the open row.
SheetReader::Scan SheetReader::scan_row_end(const char* p, const char* end, const char*& after) {
    static constexpr std::string_view kRowEnd = "</table:table-row>";
    std::string_view qname;
    if (static_cast<std::size_t>(end - p) >= kRowEnd.size() && std::string_view(p, kRowEnd.size()) == kRowEnd) {
        qname = kRowEnd.substr(2, kRowEnd.size() - 3);
        after = p + kRowEnd.size();
    } else {
        const Scan s = xml_scan::any_end_tag(p, end, qname, after);
        if (s != Scan::Done) return s;
        if (!xml_scan::same(xml_scan::local_of(qname), "table-row")) return Scan::Other;
    }
    if (!xml_.close_element(qname)) return Scan::Other;
    end_row();
    return Scan::Done;
}

// One whole cell whose start tag `tag` has been scanned.
SheetReader::Scan SheetReader::scan_cell(const ods_scan::Tag& tag, const TagAttributes& a, const char* end,
                                         const char*& after) {
    std::string_view raw;  // the paragraph's text, undecoded
    bool decode = true;      // whether it may need decoding
    bool built = false;      // the text is text_, decoded, with its spaces spelt as elements
    std::size_t spaces = 0;  // how many those were
    if (tag.self_closing) {
        after = tag.after;
        decode = false;
    } else if (!tag.libreoffice_cell || !ods_scan::plain_paragraph(tag.after, end, raw, decode, after)) {
        decode = true;
        text_.clear();
        const auto append = [&](std::string_view run, std::string& out) {
            if (xml_scan::needs_decoding(run)) {
                xml_.decode(run, out);
            } else {
                out.append(run);
            }
        };
        const std::size_t max_spaces = std::min(kMaxCellTextLength, sheet_expansion_left_);
        const Scan with_spaces = tag.libreoffice_cell ? ods_scan::paragraph_with_spaces(tag.after, end, text_, spaces,
                                                                                         max_spaces, append, after)
                                                       : Scan::Other;
        if (with_spaces == Scan::NeedMore) return with_spaces;
        built = with_spaces == Scan::Done;
        if (!built) {
            spaces = 0;
            const Scan s = scan_cell_content(tag, end, raw, after);
            if (s != Scan::Done) return s;
        }
    }
    std::uint64_t count;
    if (!repeat_of(a, Attr::ColumnsRepeated, count)) return Scan::Other;
    const bool has_string = a.has(Attr::StringValue);
    if (has_string) {
        // Attribute values with references or white space to normalise are
        // the tokenizer's to decode.
        const std::string_view value = a.get(Attr::StringValue);
        for (char c : value) {
            if (c == '&' || c == '\t' || c == '\n' || c == '\r') return Scan::Other;
        }
        string_value_.assign(value);
    }
    CellRun cell{static_cast<std::size_t>(col_), static_cast<std::size_t>(count), {}};
    const Type type = type_of(a);
    const Needs needs = decide(a, type, has_string ? &string_value_ : nullptr, cell);
    sheet_expansion_left_ -= spaces;
    if (needs != Needs::Nothing) {
        if (built) {
            finish(needs, type, text_, cell);
        } else if (!decode || !xml_scan::needs_decoding(raw)) {
            finish(needs, type, raw, cell);
        } else {
            text_.clear();
            xml_.decode(raw, text_);
            finish(needs, type, text_, cell);
        }
    }
    place(cell);
    return Scan::Done;
}

// The content of a cell after its start tag, up to its end tag: nothing,
// or one paragraph (text:p or text:h) of plain text.
SheetReader::Scan SheetReader::scan_cell_content(const xml_scan::StartTag& tag, const char* end, std::string_view& raw,
                                                 const char*& after) {
    const char* q = tag.after;
    bool paragraph = false;
    for (;;) {
        const char* lt = xml_scan::find_lt(q, end);
        if (lt == nullptr || lt + 1 == end) return Scan::NeedMore;
        if (lt[1] == '/') return xml_scan::end_tag(lt, end, tag.qname, after);
        if (lt[1] == '?' || lt[1] == '!' || paragraph) return Scan::Other;
        xml_scan::StartTag child;
        const Scan s = xml_scan::start_tag(lt, end, child, [](std::string_view, std::string_view) {});
        if (s != Scan::Done) return s;
        if (!xml_scan::same(child.local, "p") && !xml_scan::same(child.local, "h")) return Scan::Other;
        paragraph = true;
        if (child.self_closing) {
            q = child.after;
        } else {
            const Scan t = xml_scan::text_content(child.after, end, child.qname, raw, q);
            if (t != Scan::Done) return t;
        }
    }
}

}  // namespace

std::vector<std::string> read_ods_sheet_names(ByteSource& source, const std::string& part) {
    XmlTokenizer xml(source, part);
    std::vector<std::string> names;
    SpreadsheetSettings settings;
    for_each_table(xml, settings, [&](std::string& name) {
        names.push_back(std::move(name));
        skip_element_fast(xml);
        return true;
    });
    return names;
}

bool read_ods_sheet_cells(ByteSource& source, const std::string& part, const OdsReadOptions& options,
                          TableFiller& filler) {
    XmlTokenizer xml(source, part);
    bool found = false;
    SpreadsheetSettings settings;
    settings.styles = options.styles;
    for_each_table(xml, settings, [&](const std::string& name) {
        if (name != filler.sheet_name()) {
            skip_element_fast(xml);
            return true;
        }
        found = true;
        SheetReader(xml, settings, options, filler).run();
        return false;
    });
    return found;
}

std::vector<std::string> read_ods_sheet_names_and_first(ByteSource& source, const std::string& part,
                                                        const OdsReadOptions& options, std::size_t max_cells,
                                                        std::optional<TableFiller>& first) {
    XmlTokenizer xml(source, part);
    std::vector<std::string> names;
    SpreadsheetSettings settings;
    settings.styles = options.styles;
    for_each_table(xml, settings, [&](std::string& name) {
        if (names.empty()) {
            first.emplace(name, max_cells);
            SheetReader(xml, settings, options, *first).run();
        } else {
            skip_element_fast(xml);
        }
        names.push_back(std::move(name));
        return true;
    });
    return names;
}

}  // namespace brelvo
