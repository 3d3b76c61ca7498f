#pragma once
// Splits delimited text into records and fields, as RFC 4180 and Excel
// write them: a field that starts with a double quote runs to the matching
// quote and may hold separators, line breaks and "" for a quote; characters
// after its closing quote up to the separator are kept as written, as Excel
// does; a quote anywhere else is an ordinary character, and so is an opening
// quote that the text never closes (its field then ends at the next
// separator or line end, as in an unquoted field). Records end at CRLF, LF
// or CR; the last one needs no line end.
//
// The text comes in pieces of any size, cut anywhere (inside a field, a
// quote pair or a CRLF): only a field cut by a piece's end is copied, the
// others are handed over as views of the piece.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brelvo {

/// Receives the fields that hold something; empty fields are only counted.
class FieldSink {
public:
    virtual ~FieldSink() = default;
    /// Field `column` (from 0) of record `record` (from 0) is `text`, never
    /// empty; the view lasts until the call returns.
    virtual void field(std::size_t record, std::size_t column, std::string_view text) = 0;
};

class DelimitedFields {
public:
    DelimitedFields(char separator, FieldSink& sink);

    /// Reads the next piece of the text (UTF-8).
    void feed(std::string_view piece);
    /// Ends the text.
    void finish();

    /// The line of the text (from 1, counting the line breaks inside quoted
    /// fields) that reading has reached.
    std::uint64_t line() const { return line_; }

private:
    enum class State : std::uint8_t { FieldStart, Unquoted, Quoted, QuoteInQuoted, AfterQuoted };

    const char* scan_quoted(const char* p, const char* end);
    const char* scan_plain(const char* p, const char* end) const;
    void close_quoted();
    void reread_unclosed_quote();
    void end_field(std::string_view text);
    void take_delimiter(char c);

    bool ends_field_[256] = {};
    char separator_;
    FieldSink& sink_;
    State state_ = State::FieldStart;
    bool skip_line_feed_ = false;  // a record ended at CR: a line feed right after belongs to it
    bool cr_in_quotes_ = false;    // the last character inside quotes was a CR
    bool quote_pairs_ = false;     // the open quoted field holds "" pairs, still doubled
    std::string field_;            // a field cut by a piece's end, or a quoted field as written
    std::size_t record_ = 0;
    std::size_t column_ = 0;
    std::uint64_t line_ = 1;
    std::uint64_t quote_line_ = 0;  // where the quoted field being read opened
};

}  // namespace brelvo
