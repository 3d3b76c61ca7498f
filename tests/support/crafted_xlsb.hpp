#pragma once
// Excel binary workbooks (.xlsb) built record by record: a small BIFF12
// writer, so that tests can show each record the reader knows and each kind
// of damage (a record cut short, a size past its part, a type or size whose
// continuation bits never end, a text longer than its record, counts far
// beyond what the part holds) without keeping binary files around. It also
// writes whole tables, for the benchmark and the fuzz seeds.

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "damaged_zip.hpp"
#include "drivers/stored_zip.hpp"
#include "text_files.hpp"
#include "workbook/cell_value.hpp"

namespace brelvo::testing {

namespace biff12 {

/// A record's type or size in 7-bit groups, the high bit of each byte
/// saying that another follows.
inline std::string varint(std::uint32_t v) {
    std::string out;
    do {
        unsigned char b = v & 0x7F;
        v >>= 7;
        if (v) b |= 0x80;
        out.push_back(static_cast<char>(b));
    } while (v);
    return out;
}

/// One record: its type, its size and `body`.
inline std::string record(std::uint32_t type, std::string_view body) {
    return varint(type) + varint(static_cast<std::uint32_t>(body.size())) + std::string(body);
}

/// The fields of a record body, little-endian.
struct Body {
    std::string bytes;
    Body& u8(std::uint8_t v) {
        bytes.push_back(static_cast<char>(v));
        return *this;
    }
    Body& u16(std::uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Body& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Body& f64(double v) {
        char b[8];
        std::memcpy(b, &v, 8);
        bytes.append(b, 8);
        return *this;
    }
    /// An XLWideString: the count of UTF-16 units, then the units.
    Body& wide(std::string_view utf8) {
        const std::string units = utf16(utf8, /*little_endian=*/true, /*bom=*/false);
        u32(static_cast<std::uint32_t>(units.size() / 2));
        bytes += units;
        return *this;
    }
    /// A RichStr with formatting runs and phonetic text after the text, as
    /// Excel writes a rich text (the reader must skip both).
    Body& rich(std::string_view utf8, bool with_runs = false) {
        u8(with_runs ? 0x03 : 0x00).wide(utf8);
        if (with_runs) {
            u32(2).u16(0).u16(1).u16(3).u16(2);     // two runs: first character, font
            wide("ふりがな").u32(0);                   // phonetic text and its run count
        }
        return *this;
    }
    operator std::string_view() const { return bytes; }
};

}  // namespace biff12

// Record types, as [MS-XLSB] numbers them (the reader's own constants are
// not used, so that a wrong number there cannot agree with itself here).
namespace brt {
inline constexpr std::uint32_t RowHdr = 0, CellBlank = 1, CellRk = 2, CellError = 3, CellBool = 4, CellReal = 5,
                               CellSt = 6, CellIsst = 7, FmlaString = 8, FmlaNum = 9, FmlaBool = 10, FmlaError = 11,
                               ShortBlank = 12, ShortRk = 13, ShortError = 14, ShortBool = 15, ShortReal = 16,
                               ShortSt = 17, ShortIsst = 18, SstItem = 19, Fmt = 44, Xf = 47, CellRString = 62, BeginSheet = 129, EndSheet = 130,
                               BeginBook = 131, EndBook = 132, BeginSheets = 143, EndSheets = 144,
                               BeginSheetData = 145, EndSheetData = 146, WsDim = 148, WbProp = 153, BundleSh = 156,
                               BeginSst = 159, EndSst = 160, BeginStyleSheet = 278, EndStyleSheet = 279,
                               BeginFmts = 615, EndFmts = 616, BeginCellXfs = 617, EndCellXfs = 618,
                               BeginCellStyleXfs = 626, EndCellStyleXfs = 627;
}  // namespace brt

/// A row header for 0-based row `rw` (the fields after the row number are
/// those Excel writes for a row of default height).
inline std::string xlsb_row(std::uint32_t rw) {
    return biff12::record(brt::RowHdr, biff12::Body().u32(rw).u32(0).u16(300).u16(0).u8(0).u32(0));
}

/// A cell record of `type` in column `col` with cell format `style`, its
/// value's bytes after the 8-byte cell header.
inline std::string xlsb_cell(std::uint32_t type, std::uint32_t col, std::string_view value, std::uint32_t style = 0) {
    biff12::Body b;
    b.u32(col).u32(style);
    b.bytes += value;
    return biff12::record(type, b);
}

/// A short cell record of `type` (no column: the cell after the row's
/// previous one) with cell format `style`, its value's bytes after the
/// 4-byte short cell header.
inline std::string xlsb_short_cell(std::uint32_t type, std::string_view value, std::uint32_t style = 0) {
    biff12::Body b;
    b.u32(style);
    b.bytes += value;
    return biff12::record(type, b);
}

/// The formula fields that follow a formula cell's cached value: no flags
/// and an empty formula (the reader reads the value alone).
inline std::string formula_tail() { return biff12::Body().u16(0).u32(0).u32(0).bytes; }

/// An RK value holding a 30-bit integer.
inline std::uint32_t rk_int(std::int32_t v) { return (static_cast<std::uint32_t>(v) << 2) | 0x02; }

/// The records a worksheet part starts with, up to its sheet data: the
/// used range, which claims rows up to 0-based `last_row`.
inline std::string xlsb_sheet_start(std::uint32_t last_row = 0) {
    using biff12::record;
    return record(brt::BeginSheet, "") + record(brt::WsDim, biff12::Body().u32(0).u32(last_row).u32(0).u32(0)) +
           record(brt::BeginSheetData, "");
}

/// Records of a worksheet part: `cells` (row headers and cell records)
/// inside the sheet data.
inline std::string xlsb_sheet_part(const std::string& cells, std::uint32_t last_row = 0) {
    using biff12::record;
    return xlsb_sheet_start(last_row) + cells + record(brt::EndSheetData, "") + record(brt::EndSheet, "");
}

struct XlsbSheet {
    std::string name;
    std::string part;  // the worksheet part's bytes (xlsb_sheet_part)
    std::uint32_t state = 0;  // 0 visible, 1 hidden, 2 very hidden
    bool chart = false;       // a chart sheet: its relationship says so
};

struct XlsbBook {
    std::vector<XlsbSheet> sheets;
    std::vector<std::string> shared;  // the shared strings, in order
    bool date1904 = false;
    /// Custom number formats (id, code) and the format id of each cell
    /// format of the cellXfs list; no styles part when both are empty.
    std::vector<std::pair<std::uint16_t, std::string>> formats;
    std::vector<std::uint16_t> cell_xf_formats;
};

/// The parts of the package of `book`, by name, for a test to alter one
/// before zipping them.
inline std::vector<std::pair<std::string, std::string>> xlsb_parts(const XlsbBook& book) {
    using biff12::Body;
    using biff12::record;
    const std::string rel_ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::string types = R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                        R"(<Default Extension="bin" ContentType="application/vnd.ms-excel.sheet.binary.macroEnabled.main"/>)";
    std::string rels = R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    std::string workbook = record(brt::BeginBook, "") + record(brt::WbProp, Body().u32(book.date1904 ? 1 : 0).u32(0).wide("")) +
                           record(brt::BeginSheets, "");
    std::vector<std::pair<std::string, std::string>> parts;
    for (std::size_t s = 0; s < book.sheets.size(); ++s) {
        const XlsbSheet& sheet = book.sheets[s];
        const std::string n = std::to_string(s + 1);
        const std::string folder = sheet.chart ? "chartsheets" : "worksheets";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel_ns + (sheet.chart ? "/chartsheet" : "/worksheet") +
                "\" Target=\"" + folder + "/sheet" + n + ".bin\"/>";
        workbook += record(brt::BundleSh, Body().u32(sheet.state).u32(static_cast<std::uint32_t>(s + 1)).wide("rId" + n).wide(sheet.name));
        parts.emplace_back("xl/" + folder + "/sheet" + n + ".bin", sheet.part);
    }
    workbook += record(brt::EndSheets, "") + record(brt::EndBook, "");
    if (!book.shared.empty()) {
        std::string sst = record(brt::BeginSst, Body().u32(static_cast<std::uint32_t>(book.shared.size()))
                                                    .u32(static_cast<std::uint32_t>(book.shared.size())));
        for (const std::string& s : book.shared) sst += record(brt::SstItem, Body().rich(s));
        parts.emplace_back("xl/sharedStrings.bin", sst + record(brt::EndSst, ""));
        rels += "<Relationship Id=\"rIdS\" Type=\"" + rel_ns + "/sharedStrings\" Target=\"sharedStrings.bin\"/>";
    }
    if (!book.formats.empty() || !book.cell_xf_formats.empty()) {
        std::string styles = record(brt::BeginStyleSheet, "") +
                             record(brt::BeginFmts, Body().u32(static_cast<std::uint32_t>(book.formats.size())));
        for (const auto& [id, code] : book.formats) styles += record(brt::Fmt, Body().u16(id).wide(code));
        styles += record(brt::EndFmts, "");
        // A cell style list first, whose formats must not count: a date format
        // there would make style 0 of the cells a date.
        auto xf = [](std::uint16_t fmt) { return record(brt::Xf, Body().u16(0xFFFF).u16(fmt).u16(0).u16(0).u16(0).u8(0).u8(0).u16(0).u8(0).u8(0)); };
        styles += record(brt::BeginCellStyleXfs, Body().u32(1)) + xf(14) + record(brt::EndCellStyleXfs, "");
        styles += record(brt::BeginCellXfs, Body().u32(static_cast<std::uint32_t>(book.cell_xf_formats.size())));
        for (std::uint16_t f : book.cell_xf_formats) styles += xf(f);
        styles += record(brt::EndCellXfs, "") + record(brt::EndStyleSheet, "");
        parts.emplace_back("xl/styles.bin", styles);
        rels += "<Relationship Id=\"rIdT\" Type=\"" + rel_ns + "/styles\" Target=\"styles.bin\"/>";
    }
    std::vector<std::pair<std::string, std::string>> all{
        {"[Content_Types].xml", types + "</Types>"},
        {"_rels/.rels", R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                        "<Relationship Id=\"rId1\" Type=\"" + rel_ns + "/officeDocument\" Target=\"xl/workbook.bin\"/></Relationships>"},
        {"xl/workbook.bin", workbook},
        {"xl/_rels/workbook.bin.rels", rels + "</Relationships>"},
    };
    for (auto& p : parts) all.push_back(std::move(p));
    return all;
}

/// The parts zipped: stored, or deflated as Excel writes them.
inline std::string xlsb_zip(const std::vector<std::pair<std::string, std::string>>& parts, bool deflate = false) {
    if (!deflate) return fuzz::stored_zip(parts);
    std::vector<ZipEntry> entries;
    for (const auto& [name, content] : parts) entries.push_back(ZipEntry{name, content});
    return damaged_zip(entries);
}

/// The bytes of the .xlsb workbook `book`.
inline std::string crafted_xlsb(const XlsbBook& book, bool deflate = false) { return xlsb_zip(xlsb_parts(book), deflate); }

/// A workbook of one sheet `name` holding `rows` (row 0 first), each value
/// written as Excel writes it: texts as shared strings, whole numbers that
/// fit as RK integers and others as reals, date-times as reals under a
/// date format (cell format 1), booleans; empty cells are left out. Dates
/// must be from March 1900 on (where a serial is the day count itself).
inline std::string xlsb_table(const std::string& name, const std::vector<std::vector<CellValue>>& rows,
                              bool deflate = false) {
    XlsbBook book;
    book.cell_xf_formats = {0, 22};
    std::unordered_map<std::string, std::uint32_t> ids;
    std::string cells;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        cells += xlsb_row(static_cast<std::uint32_t>(r));
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const auto col = static_cast<std::uint32_t>(c);
            const CellValue& v = rows[r][c];
            if (const auto* s = std::get_if<std::string>(&v)) {
                const auto [it, fresh] = ids.emplace(*s, static_cast<std::uint32_t>(book.shared.size()));
                if (fresh) book.shared.push_back(*s);
                cells += xlsb_cell(brt::CellIsst, col, biff12::Body().u32(it->second));
            } else if (const auto* w = std::get_if<std::int64_t>(&v)) {
                if (*w >= -(1 << 29) && *w < (1 << 29)) {
                    cells += xlsb_cell(brt::CellRk, col, biff12::Body().u32(rk_int(static_cast<std::int32_t>(*w))));
                } else {
                    cells += xlsb_cell(brt::CellReal, col, biff12::Body().f64(static_cast<double>(*w)));
                }
            } else if (const auto* d = std::get_if<double>(&v)) {
                cells += xlsb_cell(brt::CellReal, col, biff12::Body().f64(*d));
            } else if (const auto* t = std::get_if<DateTime>(&v)) {
                cells += xlsb_cell(brt::CellReal, col, biff12::Body().f64(t->days), 1);
            } else if (const auto* b = std::get_if<bool>(&v)) {
                cells += xlsb_cell(brt::CellBool, col, biff12::Body().u8(*b ? 1 : 0));
            }
        }
    }
    book.sheets.push_back({name, xlsb_sheet_part(cells, rows.empty() ? 0 : static_cast<std::uint32_t>(rows.size() - 1))});
    return crafted_xlsb(book, deflate);
}

}  // namespace brelvo::testing
