#include "workbook/csv/delimited_text_reader.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "workbook/cells/table_filler.hpp"
#include "workbook/csv/csv_messages.hpp"
#include "workbook/csv/delimited_fields.hpp"
#include "workbook/csv/repeated_texts.hpp"
#include "workbook/csv/separator_choice.hpp"
#include "workbook/csv/text_encoding.hpp"
#include "workbook/failure.hpp"
#include "workbook/file_sheet_name.hpp"
#include "workbook/read_messages.hpp"

namespace brelvo {
namespace {

constexpr std::size_t kMaxReservedTextBytes = std::size_t{1} << 30;

// Puts the fields into the table through the filler every reader shares:
// the first record is the header row, the others the rows below it. The
// text's records are not bounded by anything else, so the worksheet's
// limits are checked here.
class TableBuilder final : public FieldSink {
public:
    TableBuilder(const std::string& sheet, std::size_t max_cells) : filler_(sheet, max_cells == 0 ? 1 : max_cells) {}

    /// Rows and text bytes the whole text is expected to need.
    void expect(std::size_t rows, std::size_t text_bytes) {
        filler_.set_rows_hint(std::min(rows, kWorksheetMaxDataRows));
        // Past this the texts grow as they come: a reservation beyond the
        // machine's memory would be refused outright.
        filler_.set_text_bytes_hint(std::min(text_bytes, kMaxReservedTextBytes));
    }

    void field(std::size_t record, std::size_t column, std::string_view text) override {
        if (column >= kWorksheetMaxColumns) throw WorkbookError(too_many_columns_message(filler_.sheet_name()));
        if (record > kWorksheetMaxDataRows) throw WorkbookError(too_many_rows_message(filler_.sheet_name()));
        if (record == 0) return filler_.text(1, column, text);
        if (column >= repeated_.size()) repeated_.resize(column + 1);
        filler_.text_id(record + 1, column, repeated_[column].id(text, filler_.strings()));
    }

    /// Completes the table: every header field has its column, every column its label.
    SheetTable finish() { return filler_.finish(); }

private:
    TableFiller filler_;
    std::vector<RepeatedTexts> repeated_;  // by column
};

// The text turned out not to be UTF-8 after all: read it again as Windows-1252.
struct NotUtf8 {};

// Reads until `n` bytes are in or the source ends; fewer means the end.
std::size_t read_full(TextSource& source, char* dst, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        const std::size_t k = source.read(dst + got, n - got);
        if (k == 0) break;
        got += k;
    }
    return got;
}

// Cuts `text` at its first NUL; whether it held one.
bool cut_at_nul(std::string_view& text) {
    if (text.empty()) return false;  // an empty view may have no data at all
    const void* nul = std::memchr(text.data(), '\0', text.size());
    if (nul == nullptr) return false;
    text = text.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
    return true;
}

std::size_t count_lines(std::string_view text) {
    const std::size_t lf = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    return lf > 0 ? lf : static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
}

// One reading of the whole text in one encoding (`forced`, or the one its
// first bytes suggest).
class TextReading {
public:
    TextReading(TextSource& source, const std::string& sheet, const DelimitedTextOptions& options)
        : source_(source), sheet_(sheet), piece_(piece_size(source, options)),
          builder_(sheet_, options.max_cells) {}

    SheetTable run(std::optional<TextEncoding> forced);

private:
    // A small file is read in one piece of its size (and a byte more, to
    // see its end), not in a buffer of a full piece.
    static std::size_t piece_size(const TextSource& source, const DelimitedTextOptions& options) {
        const std::uint64_t whole = source.size() + 1;
        const std::size_t piece = whole < options.piece_bytes ? static_cast<std::size_t>(whole) : options.piece_bytes;
        return std::max<std::size_t>(piece, 4);
    }
    bool take_piece(std::size_t n, bool last);
    void start(bool whole);

    TextSource& source_;
    const std::string& sheet_;
    std::size_t piece_;
    TableBuilder builder_;
    std::optional<TextDecoder> decoder_;
    std::optional<DelimitedFields> fields_;
    bool declared_utf8_ = false;
    std::unique_ptr<char[]> raw_;  // no need to clear what is read over
    std::string text_;  // decoded, not yet read into fields
    std::uint64_t raw_read_ = 0;
    std::uint64_t decoded_ = 0;
};

SheetTable TextReading::run(std::optional<TextEncoding> forced) {
    raw_.reset(new char[piece_]);
    std::size_t n = read_full(source_, raw_.get(), piece_);
    bool last = n < piece_;
    raw_read_ = n;
    const TextStart at = text_start(reinterpret_cast<const unsigned char*>(raw_.get()), n);
    TextEncoding encoding = forced.value_or(at.encoding);
    const std::size_t bom = forced ? 0 : at.bom_bytes;
    declared_utf8_ = encoding == TextEncoding::Utf8 && bom > 0;
    if (encoding == TextEncoding::Utf8 && bom == 0) {
        // Bytes that are not UTF-8 in the first piece already: no need to
        // read further as UTF-8.
        bool broken = false;
        const std::size_t valid = valid_utf8_prefix(reinterpret_cast<const unsigned char*>(raw_.get()), n, broken);
        if (broken || (last && valid < n)) encoding = TextEncoding::Windows1252;
    }
    decoder_.emplace(encoding);
    std::memmove(raw_.get(), raw_.get() + bom, n - bom);
    n -= bom;
    for (;;) {
        if (!take_piece(n, last) || last) break;
        n = read_full(source_, raw_.get(), piece_);
        raw_read_ += n;
        last = n < piece_;
    }
    if (decoded_ == 0) throw WorkbookError(empty_file_message());
    fields_->finish();
    return builder_.finish();
}

// Decodes and reads one piece; false when the text stops being text there
// (after the refusal has been thrown or the reading restarted). Once the
// separator is chosen, UTF-8 is read where it lies in the piece, not
// copied first: what the decoder appends to text_ is only a character the
// previous piece cut.
bool TextReading::take_piece(std::size_t n, bool last) {
    const std::size_t before = text_.size();
    std::string_view body;
    const bool decoded = fields_ && decoder_->is_utf8() ? decoder_->decode_in_place(raw_.get(), n, last, text_, body)
                                                        : decoder_->decode(raw_.get(), n, last, text_);
    std::string_view head = std::string_view(text_).substr(before);
    bool nul = cut_at_nul(head);
    if (nul) {
        text_.resize(before + head.size());
        body = {};
    } else {
        nul = cut_at_nul(body);
    }
    decoded_ += head.size() + body.size();
    const bool clean = decoded && !nul;
    if (!fields_) {
        // The separator is chosen on the first stretch of text: gather it,
        // and a byte more, so that whether it is all of the text does not
        // depend on where the pieces end.
        if (clean && !last && text_.size() <= kSeparatorSampleBytes) return true;
        start(clean && last && text_.size() <= kSeparatorSampleBytes);
    } else {
        fields_->feed(text_);
        fields_->feed(body);
        text_.clear();
    }
    if (nul) throw WorkbookError(nul_in_text_message(fields_->line()));
    if (!decoded) {
        if (declared_utf8_) throw WorkbookError(not_utf8_message(fields_->line()));
        throw NotUtf8{};
    }
    return true;
}

// Chooses the separator on the text gathered so far and starts reading it.
void TextReading::start(bool whole) {
    const std::string_view sample = std::string_view(text_).substr(0, kSeparatorSampleBytes);
    const SeparatorChoice choice = choose_separator(sample, whole);
    // From the share of the file gathered, the rows and text bytes to expect.
    const double scale = raw_read_ > 0 ? static_cast<double>(source_.size()) / static_cast<double>(raw_read_) : 1.0;
    const double rows = static_cast<double>(count_lines(text_)) * scale * 1.05 + 16;
    const double bytes = static_cast<double>(text_.size()) * scale;
    builder_.expect(rows < 1e12 ? static_cast<std::size_t>(rows) : kWorksheetMaxDataRows,
                    bytes < 1e12 ? static_cast<std::size_t>(bytes) : 0);
    fields_.emplace(choice.separator, builder_);
    fields_->feed(std::string_view(text_).substr(choice.hint_bytes));
    text_.clear();
}

}  // namespace

std::string delimited_text_sheet_name(const std::string& path) { return file_sheet_name(path); }

std::vector<std::string> list_delimited_text_sheets(const std::string& path) {
    return {delimited_text_sheet_name(path)};
}

SheetTable read_delimited_text_sheet(const std::string& path, const std::string& sheet_name,
                                     std::size_t max_cells) {
    if (sheet_name != delimited_text_sheet_name(path)) throw WorkbookError(sheet_not_found_message(sheet_name));
    FileTextSource source(path);
    DelimitedTextOptions options;
    options.max_cells = max_cells;
    return read_delimited_text(source, sheet_name, options);
}

SheetTable read_delimited_text(TextSource& source, const std::string& sheet_name,
                               const DelimitedTextOptions& options) {
    try {
        return TextReading(source, sheet_name, options).run(std::nullopt);
    } catch (const NotUtf8&) {
    }
    source.rewind();
    return TextReading(source, sheet_name, options).run(TextEncoding::Windows1252);
}

}  // namespace brelvo
