#pragma once
// The workbook globals of a BIFF5 or BIFF8 workbook stream: the records
// from its first BOF to the matching EOF, which say what the sheets are,
// where their cells start, which styles show dates, the date system, the
// code page of byte strings and the shared strings.

#include <cstddef>
#include <cstdint>
#include <memory>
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

/// The shared-string table. A string stored as plain ASCII within one
/// record of the stream is viewed where it lies (valid as long as the
/// stream), any other is kept here as UTF-8, in blocks that never move.
class SharedStrings {
public:
    /// Adds a copy of `text`.
    void add(std::string_view text);
    /// Adds `text` as it is, bytes of the stream that outlive this table.
    void add_in_place(std::string_view text) {
        views_.push_back(text);
        bytes_ += text.size();
    }
    void reserve(std::size_t count) { views_.reserve(count); }
    std::size_t size() const { return views_.size(); }
    /// The bytes of all the strings.
    std::size_t byte_size() const { return bytes_; }
    std::string_view get(std::size_t i) const { return views_[i]; }

private:
    std::vector<std::string_view> views_;
    std::vector<std::unique_ptr<char[]>> blocks_;  // the copied strings
    char* free_ = nullptr;                         // room left in the last block
    std::size_t free_size_ = 0;
    std::size_t bytes_ = 0;
};

/// Views into the stream it was read from (its shared strings): valid as
/// long as that stream.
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
Globals read_globals(const ChainedStream& stream, bool with_strings);

}  // namespace brelvo::biff
