#include "workbook/xls/old_biff.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "workbook/cells/binary_cell_values.hpp"
#include "workbook/cells/number_format.hpp"
#include "workbook/cells/sheet_limits.hpp"
#include "workbook/cells/table_filler.hpp"
#include "workbook/failure.hpp"
#include "workbook/read_messages.hpp"
#include "workbook/xls/biff_records.hpp"
#include "workbook/xls/biff_text.hpp"
#include "workbook/xls/xls_messages.hpp"

namespace brelvo::biff {
namespace {

[[noreturn]] void damaged() { throw WorkbookError(kDamagedXlsMessage); }

// The records of BIFF2-4 that matter here (those shared with BIFF5/8 are in
// biff_records.hpp). BIFF2 numbers its cells from 0x0001; BIFF3 and BIFF4
// gave most of them the numbers BIFF5 kept.
inline constexpr std::uint16_t kBlank2 = 0x0001;
inline constexpr std::uint16_t kInteger2 = 0x0002;
inline constexpr std::uint16_t kNumber2 = 0x0003;
inline constexpr std::uint16_t kLabel2 = 0x0004;
inline constexpr std::uint16_t kBoolErr2 = 0x0005;
inline constexpr std::uint16_t kFormula2 = 0x0006;
inline constexpr std::uint16_t kString2 = 0x0007;
inline constexpr std::uint16_t kIxfe2 = 0x0044;
inline constexpr std::uint16_t kFormat2 = 0x001E;  // BIFF2 and BIFF3
inline constexpr std::uint16_t kFormat4 = 0x041E;
inline constexpr std::uint16_t kXf2 = 0x0043;
inline constexpr std::uint16_t kXf3 = 0x0243;
inline constexpr std::uint16_t kXf4 = 0x0443;
inline constexpr std::uint16_t kFormula3 = 0x0206;
inline constexpr std::uint16_t kSheetHeader = 0x008F;  // BIFF4W: the name of the sheet that follows

// BOF's substream types.
inline constexpr std::uint16_t kWorksheetType4 = 0x0010;
inline constexpr std::uint16_t kWorkbookType4 = 0x0100;

// The built-in formats BIFF2-4 number 12 to 20 are its dates and times,
// for a file that uses one without writing its FORMAT record.
bool is_builtin_date_format(std::size_t index) { return index >= 12 && index <= 20; }

int version_of(std::uint16_t bof_id) {
    switch (bof_id) {
        case kBofBiff2: return 2;
        case kBofBiff3: return 3;
        case kBofBiff4: return 4;
        default: return 0;
    }
}

double f64(const unsigned char* p) {
    double v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// What the records before the cells say: the code page of the texts, the
// date system, and which formats and styles show dates. A BIFF4W sheet
// starts from its workbook's and may bring styles of its own.
struct OldStyles {
    std::uint16_t code_page = 1252;
    bool date1904 = false;
    std::vector<bool> format_is_date;  // by FORMAT index, in file order
    std::vector<std::uint8_t> xf_format;  // by XF index: its FORMAT index
    // Whether this substream has FORMAT or XF records of its own, which
    // replace the workbook's.
    bool own_formats = false;
    bool own_xfs = false;

    bool format_date(std::size_t index) const {
        return index < format_is_date.size() ? format_is_date[index] : is_builtin_date_format(index);
    }
    bool xf_date(std::size_t xf) const { return xf < xf_format.size() && format_date(xf_format[xf]); }

    // Takes in a record that is a setting; false for any other.
    bool take(const Record& r, int version, const CodePageText& text) {
        switch (r.id) {
            case kFilePass: throw WorkbookError(password_protected_message());
            case kCodePage:
                if (r.len >= 2) code_page = u16(r.data);
                return true;
            case kDateMode: date1904 = r.len >= 2 && u16(r.data) == 1; return true;
            case kFormat2:
            case kFormat4: {
                // BIFF4 puts two unused bytes before the code; the index is the record's place.
                const std::size_t at = r.id == kFormat4 ? 2 : 0;
                if (r.len <= at) damaged();
                const std::size_t n = std::min<std::size_t>(r.data[at], r.len - at - 1);
                std::string code;
                text.append(r.data + at + 1, n, code);
                if (!own_formats) format_is_date.clear(), own_formats = true;
                format_is_date.push_back(is_date_format_code(code));
                return true;
            }
            case kXf2:
            case kXf3:
            case kXf4: {
                if (!own_xfs) xf_format.clear(), own_xfs = true;
                // BIFF2 keeps the format index in the low six bits of byte 2,
                // BIFF3 and BIFF4 in byte 1.
                if (version == 2) {
                    if (r.len < 3) damaged();
                    xf_format.push_back(r.data[2] & 0x3F);
                } else {
                    if (r.len < 2) damaged();
                    xf_format.push_back(r.data[1]);
                }
                return true;
            }
            default: return false;
        }
    }
};

struct OldSheet {
    std::string name;
    std::size_t offset = 0;  // of its BOF record
};

// The layout of the file: its version, the styles of its workbook (for a
// BIFF4W file) and its worksheets.
struct OldLayout {
    int version = 0;
    OldStyles styles;
    std::vector<OldSheet> sheets;
};

// The records of one substream, from its BOF to its EOF (substreams nested
// in it skipped); `visit` gets each record at its top level.
template <class Visit>
std::size_t walk_substream(const ChainedStream& stream, std::size_t offset, Visit visit) {
    RecordReader records(stream, offset);
    Record r;
    if (!records.next(r) || version_of(r.id) == 0) damaged();
    std::size_t depth = 0;
    for (;;) {
        if (!records.next(r)) damaged();  // no EOF: cut short
        if (version_of(r.id) != 0) {
            ++depth;
        } else if (r.id == kEof) {
            if (depth-- == 0) return r.end;
        } else if (depth == 0) {
            visit(r, records);
        }
    }
}

OldLayout layout_of(const ChainedStream& stream, const std::string& file_name) {
    OldLayout layout;
    RecordReader records(stream, 0);
    Record bof;
    if (!records.next(bof) || (layout.version = version_of(bof.id)) == 0 || bof.len < 4) damaged();
    const std::uint16_t type = u16(bof.data + 2);
    if (type == kWorksheetType4) {
        layout.sheets.push_back({file_name, 0});
        return layout;
    }
    if (type != kWorkbookType4 || layout.version != 4) {
        throw WorkbookError(old_xls_version_message(layout.version, layout.version == 2 ? "2.1" : layout.version == 3 ? "3.0" : "4.0"));
    }
    // BIFF4W: the workbook's own records, then each sheet behind its
    // SHEETHDR, in file order.
    const CodePageText latin;
    std::size_t at = walk_substream(stream, 0, [&](const Record& r, const RecordReader&) {
        layout.styles.take(r, 4, latin);
    });
    layout.styles.own_formats = layout.styles.own_xfs = false;
    const CodePageText text(layout.styles.code_page);
    std::string name;
    for (;;) {
        RecordReader rest(stream, at);
        Record r;
        if (!rest.next(r)) {
            if (rest.truncated()) damaged();
            return layout;
        }
        if (version_of(r.id) != 0) {
            if (r.len < 4) damaged();
            if (u16(r.data + 2) == kWorksheetType4) layout.sheets.push_back({name, at});
            at = walk_substream(stream, at, [](const Record&, const RecordReader&) {});
            continue;
        }
        if (r.id == kSheetHeader) {
            if (r.len < 5) damaged();
            name.clear();
            text.append(r.data + 5, std::min<std::size_t>(r.data[4], r.len - 5u), name);
        }
        at = r.end;
    }
}

// Puts the cells of one BIFF2-4 worksheet into the table.
class OldSheetCells {
public:
    OldSheetCells(int version, OldStyles styles, TableFiller& filler)
        : version_(version), styles_(std::move(styles)), filler_(filler) {}

    void read(const ChainedStream& stream, std::size_t offset) {
        walk_substream(stream, offset, [&](const Record& r, const RecordReader& after) {
            if (styles_.take(r, version_, *text_)) {
                if (r.id == kCodePage) text_ = std::make_unique<CodePageText>(styles_.code_page);
                return;
            }
            cell(r, after);
        });
    }

private:
    void cell(const Record& r, const RecordReader& after) {
        switch (r.id) {
            case kIxfe2:
                if (r.len >= 2) ixfe_ = u16(r.data);
                return;
            case kInteger2:
                if (r.len < 9) damaged();
                return number(r, u16(r.data + 7));
            case kNumber2:
                if (r.len < 15) damaged();
                return number(r, f64(r.data + 7));
            case kNumber:
                if (r.len < 14) damaged();
                return number(r, f64(r.data + 6));
            case kRk:
                if (r.len < 10) damaged();
                return number(r, rk_number(u32(r.data + 6)));
            case kLabel2: {
                if (r.len < 8) damaged();
                return label(r, r.data + 8, std::min<std::size_t>(r.data[7], r.len - 8u));
            }
            case kLabel: {
                if (r.len < 8) damaged();
                return label(r, r.data + 8, std::min<std::size_t>(u16(r.data + 6), r.len - 8u));
            }
            case kBoolErr2:
                if (r.len < 9) damaged();
                return bool_err(r, r.data[7], r.data[8]);
            case kBoolErr:
                if (r.len < 8) damaged();
                return bool_err(r, r.data[6], r.data[7]);
            case kFormula2:
                if (r.len < 15) damaged();
                return formula(r, r.data + 7, after);
            case kFormula3:
            case kFormulaBiff4:
                if (r.len < 14) damaged();
                return formula(r, r.data + 6, after);
            default: return;
        }
    }

    std::size_t row_of(const Record& r) const { return std::size_t{u16(r.data)} + 1; }
    std::size_t col_of(const Record& r) const {
        const std::size_t col = u16(r.data + 2);
        if (col >= kXlsMaxColumns) damaged();
        return col;
    }

    // Whether the cell's style shows a date: BIFF2 cells carry their
    // format in their attributes (or their XF in an IXFE record before them
    // when the attributes say 63), BIFF3 and BIFF4 cells their XF index.
    bool is_date(const Record& r) const {
        if (version_ != 2) return styles_.xf_date(u16(r.data + 4));
        const std::uint8_t xf = r.data[4] & 0x3F;
        if (xf == 0x3F) return styles_.xf_date(ixfe_);
        return styles_.format_date(r.data[5] & 0x3F);
    }

    void number(const Record& r, double v) { filler_.number(row_of(r), col_of(r), v, is_date(r), styles_.date1904); }

    void label(const Record& r, const unsigned char* p, std::size_t n) {
        text_out_.clear();
        text_->append(p, n, text_out_);
        filler_.text(row_of(r), col_of(r), text_out_);
    }

    void bool_err(const Record& r, std::uint8_t value, std::uint8_t is_error) {
        if (is_error) return filler_.error(row_of(r), col_of(r), error_value_text(value));
        filler_.boolean(row_of(r), col_of(r), value != 0);
    }

    // The cached result: a number, or (its last two bytes 0xFFFF) a text in
    // the STRING record after it, a boolean, an error or an empty text.
    void formula(const Record& r, const unsigned char* res, RecordReader after) {
        if (u16(res + 6) != 0xFFFF) return number(r, f64(res));
        switch (res[0]) {
            case 0: {
                Record s;
                if (!after.next(s) || (s.id != kString2 && s.id != kString)) return;  // no cached text
                if (s.id == kString2) {
                    if (s.len < 1) damaged();
                    return label(r, s.data + 1, std::min<std::size_t>(s.data[0], s.len - 1u));
                }
                if (s.len < 2) damaged();
                return label(r, s.data + 2, std::min<std::size_t>(u16(s.data), s.len - 2u));
            }
            case 1: return filler_.boolean(row_of(r), col_of(r), res[2] != 0);
            case 2: return filler_.error(row_of(r), col_of(r), error_value_text(res[2]));
            case 3: return filler_.text(row_of(r), col_of(r), {});
            default: return;
        }
    }

    int version_;
    OldStyles styles_;
    TableFiller& filler_;
    std::unique_ptr<CodePageText> text_ = std::make_unique<CodePageText>(styles_.code_page);
    std::string text_out_;
    std::uint16_t ixfe_ = 0;
};

// The worksheets' names; a file with none (a chart or a macro sheet alone)
// is refused naming its version.
std::vector<std::string> sheet_names(const OldLayout& layout) {
    if (layout.sheets.empty()) throw WorkbookError(old_xls_version_message(4, "4.0"));
    std::vector<std::string> names;
    names.reserve(layout.sheets.size());
    for (const auto& s : layout.sheets) names.push_back(s.name);
    return names;
}

SheetTable read_old_sheet(const ChainedStream& stream, const OldLayout& layout, const OldSheet& sheet) {
    TableFiller filler(sheet.name, kMaxTableCells);
    OldSheetCells(layout.version, layout.styles, filler).read(stream, sheet.offset);
    return filler.finish();
}

}  // namespace

bool is_old_biff(const ChainedStream& stream) {
    if (stream.size() < 4) return false;
    unsigned char id[2];
    stream.copy(0, 2, id);
    return version_of(u16(id)) != 0;
}

std::vector<std::string> list_old_biff_sheets(const ChainedStream& stream, const std::string& file_name) {
    return sheet_names(layout_of(stream, file_name));
}

SheetTable read_old_biff_sheet(const ChainedStream& stream, const std::string& sheet_name,
                               const std::string& file_name) {
    const OldLayout layout = layout_of(stream, file_name);
    const OldSheet* sheet = nullptr;
    for (const auto& s : layout.sheets)
        if (s.name == sheet_name) {
            sheet = &s;
            break;
        }
    if (!sheet) throw WorkbookError(sheet_not_found_message(sheet_name));
    return read_old_sheet(stream, layout, *sheet);
}

WorkbookBrowse browse_old_biff(const ChainedStream& stream, const std::string& file_name) {
    const OldLayout layout = layout_of(stream, file_name);
    WorkbookBrowse browse{sheet_names(layout), std::nullopt};
    browse.first = read_old_sheet(stream, layout, layout.sheets.front());
    return browse;
}

}  // namespace brelvo::biff
