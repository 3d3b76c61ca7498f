// The delimited text reader on small texts written here: encodings,
// separators, quoting, line ends, the "sep=" hint, padding and widening,
// the worksheet's limits and the damaged shapes. Every text is read in
// pieces of several sizes, so that a field, a quote pair, a CRLF or a
// character cut by a piece's end reads the same as a whole one.

#include "workbook/csv/delimited_text_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch_dir.hpp"
#include "support/text_files.hpp"
#include "workbook/csv/separator_choice.hpp"
#include "workbook/csv/text_source.hpp"
#include "workbook/failure.hpp"

namespace brelvo {
namespace {

using namespace testing;

// Piece sizes each text is read in, passed to the reader as options.piece_bytes. The three small
// ones put a piece's end inside most fields, quote pairs, CRLFs and multi-byte characters of the
// short texts below. 64 ends a piece a few lines in, and 1 MiB holds each short text whole.
const std::size_t kPieces[] = {4, 5, 7, 64, std::size_t{1} << 20};

// The sheet is always named "Dati", which is the name the limit and damage messages quote.
// max_cells defaults to the reader's own limit, so only WorksheetLimits lowers it.
SheetTable read_text(const std::string& bytes, std::size_t piece, std::size_t max_cells = kMaxTableCells) {
    MemoryTextSource source(bytes);
    DelimitedTextOptions options;
    options.piece_bytes = piece;
    options.max_cells = max_cells;
    return read_delimited_text(source, "Dati", options);
}

// The message a reading of `bytes` fails with, the same at every piece
// size; "" when it does not fail.
std::string failure_of(const std::string& bytes, std::size_t max_cells = kMaxTableCells) {
    // The message at the first piece size is the reference. A later size must fail with the same
    // text, or also not fail, so a refusal never depends on where a piece ends.
    std::string first;
    for (std::size_t piece : kPieces) {
        std::string message;
        try {
            read_text(bytes, piece, max_cells);
        } catch (const WorkbookError& e) {
            message = e.what();
        }
        // At the first size the comparison is with itself and always passes; the checks that count
        // are the later sizes against this one.
        if (piece == kPieces[0]) first = message;
        EXPECT_EQ(message, first) << "pieces of " << piece;
    }
    return first;
}

// One text to read, with the labels and data rows it must give. A case that expects no header and
// no rows has both vectors empty.
struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> labels;
    std::vector<std::vector<std::string>> rows;  // "" is an empty cell
};

// The expected table is built once per case and compared with the reading at every piece size. A
// refusal is reported as a failure, and the loop moves to the next size instead of comparing an
// empty table.
void expect_reads(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const SheetTable expected = text_table(c.labels, c.rows);
        for (std::size_t piece : kPieces) {
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
            SheetTable got;
            try {
                got = read_text(c.bytes, piece);
            } catch (const WorkbookError& e) {
                ADD_FAILURE() << "refused: " << e.what();
                continue;
            }
            EXPECT_TRUE(got == expected) << "got:\n" << describe(got) << "\nexpected:\n" << describe(expected);
        }
    }
}

TEST(DelimitedText, Encodings) {
    std::string ascii_then_1252 = "Nome;Citt\xE0\n";  // the accent only past the first pieces
    // Each added row "rN;x\n" is pure ASCII, so the last line's non-UTF-8 byte lands tens of KiB
    // in. That is past every piece size but the largest, yet the whole text must still read as
    // Windows-1252.
    for (int i = 0; i < 3000; ++i) ascii_then_1252 += "r" + std::to_string(i) + ";x\n";
    ascii_then_1252 += "Rossi;Forl\xEC\n";
    std::vector<std::vector<std::string>> long_rows;
    for (int i = 0; i < 3000; ++i) long_rows.push_back({"r" + std::to_string(i), "x"});
    long_rows.push_back({"Rossi", "Forlì"});

    // Expected cells are always UTF-8, whatever the input's encoding. A text that breaks UTF-8
    // anywhere, without a UTF-8 mark, reads as Windows-1252 from its first byte.
    expect_reads({
        {"UTF-8 without a mark", "Nome;Città\nRossi;Forlì\n", {"Nome", "Città"}, {{"Rossi", "Forlì"}}},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" "Codice,Nome\n001,Élodie 😀\n", {"Codice", "Nome"},
         {{"001", "Élodie 😀"}}},
        {"UTF-16 LE, tabs", utf16("Codice\tNome\r\n7\tNiccolò 😀\r\n"), {"Codice", "Nome"}, {{"7", "Niccolò 😀"}}},
        {"UTF-16 BE", utf16("Codice;Nome\n7;Niccolò\n", false), {"Codice", "Nome"}, {{"7", "Niccolò"}}},
        {"UTF-16 lone surrogate", utf16("K\n") + std::string("\x00\xD8" "a\x00", 4), {"K"}, {{"\xEF\xBF\xBD" "a"}}},
        {"Windows-1252", "Nome;Citt\xE0\nRossi;\x80 5 \x93quoted\x94\n", {"Nome", "Città"},
         {{"Rossi", "€ 5 “quoted”"}}},
        {"Windows-1252 bytes that name no character", "K\n\x81\x8D\n", {"K"}, {{"\xC2\x81\xC2\x8D"}}},
        {"ASCII for thousands of lines, then Windows-1252", ascii_then_1252, {"Nome", "Città"}, long_rows},
        // What only looks like UTF-8 (a surrogate, an overlong form, beyond
        // U+10FFFF, a character cut by the end) is Windows-1252.
        {"a UTF-8 surrogate", "K\n\xED\xA0\x80\n", {"K"}, {{"í\u00A0€"}}},
        {"an overlong form", "K\n\xC0\xAF\n", {"K"}, {{"À¯"}}},
        {"beyond U+10FFFF", "K\n\xF4\x90\x80\x80\n", {"K"}, {{"ô\xC2\x90€€"}}},
        {"cut by the end", "K\nx\xC3", {"K"}, {{"xÃ"}}},
        {"four-byte UTF-8", "K\n\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\n", {"K"}, {{"😀\xF4\x8F\xBF\xBF"}}},
    });
}

TEST(DelimitedText, SeparatorChoice) {
    // A text of just the sample's size is all there is, wherever the pieces
    // end: its last record, without a line end, takes part in the choice.
    const std::string head = "a;b,c\n", last = "x,y,";
    // head is 6 bytes and last is 4, so the 'z' filler makes the text exactly
    // kSeparatorSampleBytes long. By semicolon the header gives 2 fields and the last record 1. By
    // comma the header gives 2 and the last record "x", "y" and the filler, 3 fields. That unended
    // last record is what makes comma win over the tie rule, and the third column is widened to
    // "Colonna C".
    const std::string sample_sized = head + last + std::string(kSeparatorSampleBytes - head.size() - last.size(), 'z');
    expect_reads({
        {"a text as long as the sample", sample_sized, {"a;b", "c", "Colonna C"},
         {{"x", "y", sample_sized.substr(head.size() + last.size())}}},
    });
    // In "not a hint", "sep=;;" names two characters, so it is read as a data header by semicolon.
    // Its trailing empty field adds no column, while row "1;2" widens the header to a second,
    // unlabelled column.
    expect_reads({
        {"semicolon with decimal commas", "Nome;Importo\nRossi;1,50\nBianchi;2,75\n", {"Nome", "Importo"},
         {{"Rossi", "1,50"}, {"Bianchi", "2,75"}}},
        {"comma", "a,b,c\n1,2,3\n", {"a", "b", "c"}, {{"1", "2", "3"}}},
        {"tab", "a\tb\n1\t2\n", {"a", "b"}, {{"1", "2"}}},
        {"bar", "a|b\n1|2\n", {"a", "b"}, {{"1", "2"}}},
        {"a tie goes to the semicolon", "a;b,c\n1;2,3\n", {"a", "b,c"}, {{"1", "2,3"}}},
        {"the regular one giving more fields", "a;b,c,d\n1;2,3,4\n", {"a;b", "c", "d"}, {{"1;2", "3", "4"}}},
        {"separators inside quotes do not count", "\"a;b\",c\n\"1;2\",3\n", {"a;b", "c"}, {{"1;2", "3"}}},
        {"uneven rows: the one in most records", "a;b;c\n1;2\n3;4;5;6\n", {"a", "b", "c", "Colonna D"},
         {{"1", "2", "", ""}, {"3", "4", "5", "6"}}},
        {"blank lines take no part", "a,b\n\n1,2\n", {"a", "b"}, {{"", ""}, {"1", "2"}}},
        {"one column", "Codice\nA1\nB2\n", {"Codice"}, {{"A1"}, {"B2"}}},
        {"hint", "sep=,\na;b,c\n1;2,3\n", {"a;b", "c"}, {{"1;2", "3"}}},
        {"hint with CRLF behind a UTF-8 mark", "\xEF\xBB\xBFsep=|\r\na;b|c\r\n1|2\r\n", {"a;b", "c"}, {{"1", "2"}}},
        {"hint in UTF-16", utf16("sep=\t\na\tb\n1\t2\n"), {"a", "b"}, {{"1", "2"}}},
        {"hint alone", "sep=;", {}, {}},
        {"not a hint", "sep=;;\n1;2\n", {"sep=", "Colonna B"}, {{"1", "2"}}},
    });
}

TEST(DelimitedText, QuotingAndLineEnds) {
    // A quote opens a quoted stretch only at a field's start. Anywhere else it is a character, and
    // text after a closing quote joins the same field unquoted, as in "ab"cd giving abcd.
    expect_reads({
        {"separator and line break in quotes", "a;b\n\"x;y\";\"riga 1\nriga 2\"\n", {"a", "b"},
         {{"x;y", "riga 1\nriga 2"}}},
        {"CRLF kept inside quotes", "a\r\n\"1\r\n2\"\r\n", {"a"}, {{"1\r\n2"}}},
        {"doubled quotes", "a\n\"dice \"\"ciao\"\"\"\n\"\"\"\"\n", {"a"}, {{"dice \"ciao\""}, {"\""}}},
        {"an empty quoted field is an empty cell", "a;b\n\"\";x\n", {"a", "b"}, {{"", "x"}}},
        {"a quote inside a field is a character", "a;b\n12\" tubo;x\"y\"\n", {"a", "b"}, {{"12\" tubo", "x\"y\""}}},
        {"text after the closing quote is kept", "a;b\n\"ab\"cd;\"x\" y\n", {"a", "b"}, {{"abcd", "x y"}}},
        {"CR line ends", "a;b\r1;2\r3;4", {"a", "b"}, {{"1", "2"}, {"3", "4"}}},
        {"mixed line ends", "a\r\n1\n2\r3\r\n", {"a"}, {{"1"}, {"2"}, {"3"}}},
        {"last line without an end", "a;b\n1;2", {"a", "b"}, {{"1", "2"}}},
        {"last line a quoted field", "a\n\"x\"", {"a"}, {{"x"}}},
        {"text ends after a separator", "a;b\n1;", {"a", "b"}, {{"1", ""}}},
    });
}

// An opening quote the text never closes is an ordinary character: its field
// ends at the next separator or line end, and every line after it is read
// as it would be without the quote (doubled quotes after it stay as written).
TEST(DelimitedText, AQuoteThatNeverClosesIsACharacter) {
    // 5000 short lines follow the unclosed quote, about 20 KB. The lines after it, far past every
    // small piece, must still come back as ordinary rows.
    std::string long_tail = "a;b\n1;\"aperte\n";
    std::vector<std::vector<std::string>> tail_rows = {{"1", "\"aperte"}};
    for (int i = 0; i < 5000; ++i) {
        long_tail += "2;3\n";
        tail_rows.push_back({"2", "3"});
    }
    expect_reads({
        {"in the middle of a line", "a;b\n1;\"aperte\n2;3\n", {"a", "b"}, {{"1", "\"aperte"}, {"2", "3"}}},
        {"followed by a separator", "a;b;c\n';\";^\n4;5;6", {"a", "b", "c"}, {{"'", "\"", "^"}, {"4", "5", "6"}}},
        {"with doubled quotes after it", "a;b\n\"x\"\"y;z\n1;2\n", {"a", "b"}, {{"\"x\"\"y", "z"}, {"1", "2"}}},
        {"after a closed quoted field with line breaks", "a\n\"x\ny\nz\"\n\"\r\n", {"a"}, {{"x\ny\nz"}, {"\""}}},
        {"at the very end", "a;b\n1;\"", {"a", "b"}, {{"1", "\""}}},
        {"thousands of lines after it", long_tail, {"a", "b"}, tail_rows},
    });
}

TEST(DelimitedText, ValuesStayAsWritten) {
    // No value is converted: leading zeros, decimal commas, dates, formulas, TRUE and padding
    // spaces all come back as the same text. For labels, a repeated name gets " (2)", an empty one
    // takes its column's letter, and spaces are kept.
    expect_reads({
        {"codes, amounts, dates, formulas and spaces",
         "Codice;Importo;Data;Formula;Note;Vero\n00123;1.234,56;31/12/2024;=SOMMA(A1);  spazi  ;TRUE\n",
         {"Codice", "Importo", "Data", "Formula", "Note", "Vero"},
         {{"00123", "1.234,56", "31/12/2024", "=SOMMA(A1)", "  spazi  ", "TRUE"}}},
        {"labels by the header rule", "a;a;;b; 1 \n1;2;3;4;5\n", {"a", "a (2)", "Colonna C", "b", " 1 "},
         {{"1", "2", "3", "4", "5"}}},
    });
}

TEST(DelimitedText, ShortRowsPadLongRowsWiden) {
    // A row of only separators counts as an empty row, but like a blank line it adds nothing after
    // the last value. A blank first line leaves every label empty, so the letters name the columns
    // taken from the first data row.
    expect_reads({
        {"short rows", "a;b;c\n1\n2;3\n", {"a", "b", "c"}, {{"1", "", ""}, {"2", "3", ""}}},
        {"a long row", "a;b\n1;2;3\n4\n", {"a", "b", "Colonna C"}, {{"1", "2", "3"}, {"4", "", ""}}},
        {"empty fields past the last value do not widen", "a;b\n1;2;;\n", {"a", "b"}, {{"1", "2"}}},
        {"an empty header field above values", "a;;\n1;;3\n", {"a", "Colonna B", "Colonna C"}, {{"1", "", "3"}}},
        {"blank lines inside are empty rows, after the last value none", "a\n1\n\n2\n\n;;\n\n",
         {"a"}, {{"1"}, {""}, {"2"}}},
        {"header only", "a;b\n", {"a", "b"}, {}},
        {"no value at all", "\n;;\n\r\n", {}, {}},
        {"blank first line: empty labels", "\na;b\n", {"Colonna A", "Colonna B"}, {{"a", "b"}}},
    });
}

TEST(DelimitedText, WorksheetLimits) {
    // Cells: rows × columns, the header's columns included.
    EXPECT_EQ(failure_of("a;b;c\n1\n2\n", 5), "Il foglio \"Dati\" è troppo grande per essere caricato (oltre 5 celle).");
    EXPECT_EQ(failure_of("a;b;c\n1\n", 3), "");

    // kWorksheetMaxColumns separators before "x" make one field more than a worksheet holds.
    std::string columns(kWorksheetMaxColumns, ';');
    EXPECT_EQ(failure_of("a\n" + columns + "x\n"),
              "Il foglio \"Dati\" ha più di 16384 colonne, più di quante un foglio Excel ne possa contenere.");
    // The same over-wide line as the header is refused with the same message as when it is a data
    // row.
    EXPECT_EQ(failure_of(columns + "x\n"), failure_of("a\n" + columns + "x\n"));
    // One separator fewer gives exactly the column limit, which reads even with a one-column row
    // after it.
    EXPECT_EQ(failure_of(columns.substr(1) + "x\n1\n"), "");

    std::string rows = "a\n";
    // Reserves room for the header, every two-byte data line and the few lines appended below.
    rows.reserve(2 * kWorksheetMaxRows + 8);
    for (std::size_t i = 0; i < kWorksheetMaxDataRows; ++i) rows += "1\n";
    // Read with the default options, so at the reader's own piece size and cell limit.
    MemoryTextSource full(rows);
    EXPECT_EQ(read_delimited_text(full, "Dati").row_count(), kWorksheetMaxDataRows);
    rows += "\n\n;\n";  // lines without a value past the last row are no rows
    MemoryTextSource with_blanks(rows);
    EXPECT_EQ(read_delimited_text(with_blanks, "Dati").row_count(), kWorksheetMaxDataRows);
    // A value after the blanks turns them into empty rows between values. The text then holds four
    // rows more than allowed.
    rows += "1\n";
    MemoryTextSource too_many(rows);
    std::string message;
    try {
        read_delimited_text(too_many, "Dati");
    } catch (const WorkbookError& e) {
        message = e.what();
    }
    EXPECT_EQ(message, "Il foglio \"Dati\" ha più di 1048575 righe oltre all'intestazione, più di quante un foglio "
                       "Excel ne possa contenere.");
}

TEST(DelimitedText, DamagedShapesAreRefused) {
    // Expected for an empty text and for a text of only a byte-order mark.
    const std::string empty = "Il file è vuoto: non è una cartella di lavoro Excel.";
    // The explicit lengths keep the embedded NUL bytes that a plain string literal would end at. A
    // text that carries the UTF-8 mark and then breaks UTF-8 is refused, naming the line, rather
    // than read as Windows-1252.
    const std::pair<std::string, std::string> cases[] = {
        {std::string("a;b\n1;2\n3;\0;4\n", 14),
         "Il file di testo è danneggiato: alla riga 3 contiene caratteri nulli, come un file binario."},
        {std::string("\0a", 2), "Il file di testo è danneggiato: alla riga 1 contiene caratteri nulli, come un file "
                                "binario."},
        {utf16("a\nb\n") + std::string("\0\0", 2),
         "Il file di testo è danneggiato: alla riga 3 contiene caratteri nulli, come un file binario."},
        {"\xEF\xBB\xBF" "a;b\n1;2\n\xE0;3\n", "Il file di testo si dichiara in UTF-8, ma alla riga 3 contiene byte "
                                             "che non sono UTF-8: salvalo di nuovo in UTF-8 e riprova."},
        {"\xEF\xBB\xBF" "a\n\xC3", "Il file di testo si dichiara in UTF-8, ma alla riga 2 contiene byte che non sono "
                                   "UTF-8: salvalo di nuovo in UTF-8 e riprova."},
        {"", empty},
        {"\xEF\xBB\xBF", empty},
        {"\xFF\xFE", empty},
        {"\xFE\xFF", empty},
    };
    for (const auto& [bytes, message] : cases) {
        EXPECT_EQ(failure_of(bytes), message) << bytes;
    }
}

// Fields and quoted stretches are passed several bytes at a time: a line
// break (LF, CR or CRLF, one line each) at any place of a long quoted field
// is kept in the value and counted, so a refusal further on names its line.
TEST(DelimitedText, LineBreaksAnywhereInLongQuotedFieldsAreCounted) {
    // lines is how many lines a break counts as. "\r\n" is one line, while CR and LF apart, as in
    // "\r\r" or "\rz\n", are two.
    const struct {
        const char* brk;
        std::size_t lines;
    } breaks[] = {{"\n", 1}, {"\r", 1}, {"\r\n", 1}, {"\r\r", 2}, {"\n\n", 2}, {"\rz\n", 2}, {"\r\n\r", 2}};
    for (const auto& [brk, lines_in_break] : breaks) {
        for (std::size_t at = 0; at < 40; ++at) {
            // The break sits after `at` 'x's, with 37 - at % 37 'y's after it. For example, at = 5
            // gives 5 'x's, the break, then 32 'y's. Across 0 to 39 this puts the break and the
            // closing quote at every offset relative to the small pieces' ends.
            const std::string value = std::string(at, 'x') + brk + std::string(37 - at % 37, 'y');
            const std::string text = "Codice;Descrizione\r\nA1;\"" + value + "\";fine di riga lunga abbastanza\r\n";
            // Prints the break's first byte as a number, since a raw CR or LF would break the
            // trace line.
            SCOPED_TRACE(::testing::Message() << "break " << static_cast<int>(brk[0]) << " at " << at);
            for (std::size_t piece : kPieces) {
                const SheetTable table = read_text(text, piece);
                // One row shows that the break inside quotes never ends the record.
                ASSERT_EQ(table.row_count(), 1u);
                ASSERT_EQ(table.text(0, 1), value) << "pieces of " << piece;
            }
            // With "\r\r", for example, the NUL's line is 3 + 2 = 5.
            const std::string damaged = text + "B2;" + std::string(1, '\0') + "\r\n";
            EXPECT_EQ(failure_of(damaged), "Il file di testo è danneggiato: alla riga " +
                                               std::to_string(3 + lines_in_break) +
                                               " contiene caratteri nulli, come un file binario.");
        }
    }
}

// A source that remembers the most bytes asked of it at once.
class WatchedSource final : public TextSource {
public:
    explicit WatchedSource(std::string_view bytes) : inner_(bytes) {}
    // Forwards every call to the in-memory source and records the largest request, the bytes
    // delivered and the rewinds.
    std::size_t read(char* dst, std::size_t n) override {
        largest = std::max(largest, n);
        const std::size_t got = inner_.read(dst, n);
        // Counts bytes returned, not bytes asked, so one full pass without a rewind totals the
        // text's size.
        total += got;
        return got;
    }
    void rewind() override {
        ++rewinds;
        inner_.rewind();
    }
    std::uint64_t size() const override { return inner_.size(); }
    std::size_t largest = 0, total = 0, rewinds = 0;

private:
    MemoryTextSource inner_;
};

TEST(DelimitedText, ReadsInPiecesAndStartsOverOnlyForANonUtf8Text) {
    std::string text = "Codice;Descrizione\n";
    for (int i = 0; i < 100000; ++i) text += std::to_string(i) + ";\"descrizione ; " + std::to_string(i) + "\"\n";
    // More than 2 MiB makes the reader ask for several pieces of at most 1 MiB.
    ASSERT_GT(text.size(), std::size_t{2} << 20);
    WatchedSource utf8(text);
    const SheetTable table = read_delimited_text(utf8, "Dati");
    EXPECT_EQ(table.row_count(), 100000u);
    EXPECT_EQ(table.text(99999, 1), "descrizione ; 99999");
    // The text is read in bounded requests, each byte once, without starting over.
    EXPECT_LE(utf8.largest, std::size_t{1} << 20);
    EXPECT_EQ(utf8.total, text.size());
    EXPECT_EQ(utf8.rewinds, 0u);

    // A byte that is not UTF-8 past the first piece: read again as Windows-1252.
    text += "x;\xE8\n";
    // The non-UTF-8 byte in the last line makes the reader rewind once and read everything again.
    // The earlier rows must read as before, and the new one as Windows-1252.
    WatchedSource late(text);
    const SheetTable again = read_delimited_text(late, "Dati");
    EXPECT_EQ(late.rewinds, 1u);
    EXPECT_EQ(again.row_count(), 100001u);
    EXPECT_EQ(again.text(100000, 1), "è");
    EXPECT_EQ(again.text(99999, 1), "descrizione ; 99999");
}

}  // namespace
}  // namespace brelvo
