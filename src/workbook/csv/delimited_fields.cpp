#include "workbook/csv/delimited_fields.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif


namespace brelvo {
namespace {

#if defined(__SSE2__)
// Most of a text is fields and quoted stretches with nothing in them to
// stop at: they are passed 16 bytes at a time (SSE2: every x86-64
// processor), the bytes that matter found by a mask.
__m128i load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
int bytes_equal(__m128i x, char c) { return _mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(c))); }
int line_ends(__m128i x) { return bytes_equal(x, '\n') | bytes_equal(x, '\r'); }
#endif

}  // namespace

DelimitedFields::DelimitedFields(char separator, FieldSink& sink) : separator_(separator), sink_(sink) {
    ends_field_[static_cast<unsigned char>(separator)] = true;
    ends_field_[static_cast<unsigned char>('\r')] = true;
    ends_field_[static_cast<unsigned char>('\n')] = true;
}

void DelimitedFields::feed(std::string_view piece) {
    const char* p = piece.data();
    const char* const end = p + piece.size();
    while (p < end) {
        switch (state_) {
            case State::FieldStart:
                if (skip_line_feed_) {
                    skip_line_feed_ = false;
                    if (*p == '\n') {
                        ++p;
                        continue;
                    }
                }
                if (*p == '"') {
                    state_ = State::Quoted;
                    quote_line_ = line_;
                    ++p;
                    continue;
                }
                state_ = State::Unquoted;
                [[fallthrough]];
            case State::Unquoted:
            case State::AfterQuoted: {
                const char* q = scan_plain(p, end);
                if (q == end) {  // the field goes on in the next piece
                    field_.append(p, q);
                    return;
                }
                if (field_.empty()) {
                    end_field(std::string_view(p, static_cast<std::size_t>(q - p)));
                } else {
                    field_.append(p, q);
                    end_field(field_);
                }
                take_delimiter(*q);
                p = q + 1;
                continue;
            }
            case State::Quoted:
                p = scan_quoted(p, end);
                continue;
            case State::QuoteInQuoted:
                if (*p == '"') {  // "" stands for one quote, kept doubled until the field closes
                    field_ += "\"\"";
                    quote_pairs_ = true;
                    state_ = State::Quoted;
                    ++p;
                } else {
                    close_quoted();
                }
                continue;
        }
    }
}

// Up to the next separator or line end.
const char* DelimitedFields::scan_plain(const char* p, const char* end) const {
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        const __m128i x = load16(p);
        const int stops = line_ends(x) | bytes_equal(x, separator_);
        if (stops != 0) return p + __builtin_ctz(static_cast<unsigned>(stops));
    }
#endif
    while (p < end && !ends_field_[static_cast<unsigned char>(*p)]) ++p;
    return p;
}

// Inside quotes up to the next quote, counting the line breaks there.
const char* DelimitedFields::scan_quoted(const char* p, const char* end) {
    const char* q = p;
#if defined(__SSE2__)
    // Stretches with no quote and no line break only end a CR's reach.
    while (end - q >= 16) {
        const __m128i x = load16(q);
        const int stops = bytes_equal(x, '"') | line_ends(x);
        if (stops == 0) {
            cr_in_quotes_ = false;
            q += 16;
            continue;
        }
        const int at = __builtin_ctz(static_cast<unsigned>(stops));
        if (at > 0) cr_in_quotes_ = false;
        q += at;
        if (*q == '"') break;
        if (*q == '\n') {
            if (!cr_in_quotes_) ++line_;
            cr_in_quotes_ = false;
        } else {
            ++line_;
            cr_in_quotes_ = true;
        }
        ++q;
    }
    if (q < end && *q == '"') {
        field_.append(p, q);
        cr_in_quotes_ = false;
        state_ = State::QuoteInQuoted;
        return q + 1;
    }
#endif
    for (; q < end; ++q) {
        const char c = *q;
        if (c == '"') break;
        if (c == '\n') {
            if (!cr_in_quotes_) ++line_;
            cr_in_quotes_ = false;
        } else if (c == '\r') {
            ++line_;
            cr_in_quotes_ = true;
        } else {
            cr_in_quotes_ = false;
        }
    }
    field_.append(p, q);
    if (q == end) return q;
    cr_in_quotes_ = false;
    state_ = State::QuoteInQuoted;
    return q + 1;
}

// The quoted field has its closing quote: its "" pairs become quotes.
void DelimitedFields::close_quoted() {
    if (quote_pairs_) {
        std::size_t to = 0;
        for (std::size_t from = 0; from < field_.size(); ++from, ++to) {
            field_[to] = field_[from];
            if (field_[from] == '"') ++from;  // the pair's second quote
        }
        field_.resize(to);
        quote_pairs_ = false;
    }
    state_ = State::AfterQuoted;
}

// A quote that opened a field and never closed is an ordinary character,
// as though the field were unquoted: the text after it, kept as written,
// is read again from there, its separators and line ends included.
void DelimitedFields::reread_unclosed_quote() {
    std::string rest = std::move(field_);
    field_.assign(1, '"');
    quote_pairs_ = false;
    cr_in_quotes_ = false;
    line_ = quote_line_;
    state_ = State::Unquoted;
    feed(rest);
}

void DelimitedFields::end_field(std::string_view text) {
    if (!text.empty()) sink_.field(record_, column_, text);
    field_.clear();
}

void DelimitedFields::take_delimiter(char c) {
    state_ = State::FieldStart;
    if (c == separator_) {
        ++column_;
        return;
    }
    ++record_;
    column_ = 0;
    ++line_;
    skip_line_feed_ = c == '\r';
}

void DelimitedFields::finish() {
    // Each reading again starts after the quote that failed, so this ends.
    while (state_ == State::Quoted) reread_unclosed_quote();
    if (state_ == State::QuoteInQuoted) close_quoted();
    if (state_ != State::FieldStart) end_field(field_);
    if (state_ != State::FieldStart || column_ > 0) {
        ++record_;
        column_ = 0;
    }
    state_ = State::FieldStart;
}

}  // namespace brelvo
