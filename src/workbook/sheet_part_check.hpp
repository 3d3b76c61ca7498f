#pragma once
// Checking that a written package holds the whole worksheet.
//
// libxlsxwriter assembles a package from temporary files whose writes it
// does not check: when the disk fills up at the wrong moment it reports
// success for a package whose worksheet part has lost a stretch of rows (a
// file Excel must repair). The writer therefore counts what it handed over
// and this check reads the worksheet part back and compares: rows, cells,
// bytes of text, and the closing tag. Any lost stretch of the part changes
// at least one of them.

#include <cstdint>
#include <string>

namespace brelvo {

/// What the worksheet part must hold.
struct SheetPartCounts {
    std::uint64_t rows = 0;        ///< <row> elements (rows with at least one cell)
    std::uint64_t cells = 0;       ///< <c> elements
    std::uint64_t text_bytes = 0;  ///< bytes of character data inside <t> elements, as escaped in the XML
    friend bool operator==(const SheetPartCounts&, const SheetPartCounts&) = default;
};

/// Counts the worksheet part `part_name` of the package at `path`; sets
/// `complete` to whether the part ends with its closing tag. Returns false
/// when the package or the part cannot be read (damaged, CRC mismatch).
bool count_sheet_part(const std::string& path, const std::string& part_name, SheetPartCounts& counts, bool& complete);

/// The bytes `text` takes as XML character data once the markup characters
/// (& < >) are escaped.
std::uint64_t escaped_text_bytes(const std::string& text);

}  // namespace brelvo
