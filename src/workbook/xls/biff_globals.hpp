#pragma once
// The workbook globals of a BIFF5 or BIFF8 workbook stream: the records
// from its first BOF to the matching EOF, which say what the sheets are,
// where their cells start, which styles show dates, the date system, the
// code page of byte strings and the shared strings.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/cells/style_formats.hpp"
#include "workbook/table/number_formats.hpp"
#include "workbook/xls/biff_text.hpp"

namespace brelvo::biff {

struct SheetEntry {
    std::string name;
    std::uint32_t offset = 0;  ///< of the sheet's BOF record in the stream
};

/// The shared-string table: every string's UTF-8 in one buffer.
class SharedStrings {
public:
    void add(std::string_view text);
    std::size_t size() const { return ends_.size(); }
    std::string_view get(std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(bytes_).substr(begin, ends_[i] - begin);
    }

private:
    std::string bytes_;
    std::vector<std::size_t> ends_;
};

struct Globals {
    int biff = 8;  ///< 8 (Excel 97 and later) or 5 (Excel 5 and 95)
    std::vector<SheetEntry> worksheets;  ///< in workbook order; charts, macros and modules left out
    SharedStrings shared;
    NumberFormats formats;          ///< the number formats the XFs use, each once
    StyleFormats xf_formats;        ///< per XF index: a date or time?, and its format in `formats`
    bool date1904 = false;
    std::unique_ptr<CodePageText> code_page;  ///< for BIFF5 byte strings
};

/// Reads the globals of `stream`; the shared strings only when
/// `with_strings` (listing the sheets does without them). Throws
/// WorkbookError: the password message for an encrypted workbook, the
/// version message for BIFF2-4, the damaged message for anything that
/// cannot be followed.
Globals read_globals(std::span<const unsigned char> stream, bool with_strings);

}  // namespace brelvo::biff
