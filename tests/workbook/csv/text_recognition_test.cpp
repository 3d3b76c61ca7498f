// Delimited text through the program's own entry points (list the sheets,
// read a sheet by name, as the window does): which files are read as text
// by their content, the one sheet named after the file, the refusals of
// binary data, and that a text reads as the same table as an .xlsx of the
// same content.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/failure_of.hpp"
#include "support/scratch_dir.hpp"
#include "support/test_tables.hpp"
#include "support/text_files.hpp"
#include "workbook/failure.hpp"
#include "workbook/workbook_reader.hpp"
#include "workbook/write/workbook_writer.hpp"

namespace brelvo {
namespace {

using testing::failure_of;

using namespace testing;

const std::string kNotAWorkbook = "Il file non è una cartella di lavoro Excel (.xlsx, .xlsm, .xlsb, .xls), un foglio di calcolo OpenDocument (.ods) o un file di testo delimitato (.csv, .txt).";

// Well over the few KiB the format is told from.
std::string long_text() {
    std::string text;
    while (text.size() < 10000) text += "Codice;Nome\n";
    return text;
}

class TextFiles : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ / name;
        write_bytes(path, bytes);
        return path;
    }
    ScratchDir dir_;
};

TEST_F(TextFiles, TypicalExportsOpenAsOneSheetNamedAfterTheFile) {
    for (const TextExport& e : typical_exports()) {
        SCOPED_TRACE(e.file_name);
        const std::string path = write(e.file_name, e.bytes);
        const std::vector<std::string> sheets = list_sheets(path);
        const std::string stem = e.file_name.substr(0, e.file_name.rfind('.'));
        ASSERT_EQ(sheets, std::vector<std::string>{stem});
        const SheetTable table = read_sheet(path, stem);
        const SheetTable expected = text_table(e.labels, e.rows);
        EXPECT_TRUE(table == expected) << describe(table);
        EXPECT_EQ(failure_of([&] { read_sheet(path, "Foglio1"); }), "Foglio \"Foglio1\" non trovato nel file.");
    }
}

TEST_F(TextFiles, SheetNameIsTheFileNameWithoutFoldersAndExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"Export clienti.csv", "Export clienti"},
        {"dati.2024.csv", "dati.2024"},
        {"senza estensione", "senza estensione"},
        {" spazi ai lati .csv", "spazi ai lati"},  // the form trims a sheet's name before reading it
        {"  .csv", ".csv"},
    };
    for (const auto& [file, sheet] : cases) {
        const std::string path = write(file, "a;b\n1;2\n");
        ASSERT_EQ(list_sheets(path), std::vector<std::string>{sheet}) << file;
        EXPECT_EQ(read_sheet(path, sheet).row_count(), 1u) << file;
    }
}

TEST_F(TextFiles, RecognisedByContentNotByName) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string first_label;
    };
    const Case cases[] = {
        {"testo.xlsx", "Codice;Nome\n1;uno\n", "Codice"},
        {"chiave.csv", "PK;Nome\n1;uno\n", "PK"},      // a zip starts "PK" and then its record's signature
        {"tab.tsv", "\tNome\n1\tuno\n", "Colonna A"},  // a tab first, unlike the BIFF4 record it resembles
        {"lungo.csv", long_text(), "Codice"},
        {"unicode.txt", utf16("Codice\tNome\r\n1\tuno\r\n", false), "Codice"},
        {"iso.csv", "Citt\xE0;Nome\n", "Città"},
        {"pagine.csv", "a\fb\n", "a\fb"},
        // a control character now and then is a character of the text
        {"verticale.csv", "a\x0B" "b;c\n1;2\n", "a\x0B" "b"},
        {"separatore.csv", "\x1C" "Codice;Nome\n1;uno\x16\n", "\x1C" "Codice"},
        {"unicode_controllo.txt", utf16("Co\x1D" "dice\tNome\r\n1\tuno\r\n", false), "Co\x1D" "dice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write(c.name, c.bytes);
        const std::vector<std::string> sheets = list_sheets(path);
        ASSERT_EQ(sheets.size(), 1u);
        const SheetTable table = read_sheet(path, sheets[0]);
        ASSERT_GE(table.column_count(), 1u);
        EXPECT_EQ(table.label(0), c.first_label);
    }
}

TEST_F(TextFiles, BinaryDataKeepsTheNotAWorkbookMessage) {
    std::string noise;
    for (int i = 0; i < 4096; ++i) noise += static_cast<char>((i * 7919 + 13) % 256);
    const std::pair<const char*, std::string> cases[] = {
        {"png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"elf", std::string("\x7F" "ELF\x02\x01\x01\0\0\0\0\0", 12)},
        {"gzip", std::string("\x1F\x8B\x08\0\0\0\0\0", 8)},
        {"noise", noise},
        {"UTF-16 without its mark", utf16("Codice;Nome\n1;uno\n", true, false)},
        {"UTF-32 with its mark", std::string("\xFF\xFE\0\0a\0\0\0", 8)},
        {"control characters as often as in binary data", "Codice;Nome\n1;u\x01\x02n\x03o\x1B\n"},
        {"bytes no Windows-1252 text holds", "Codice;Nome\n1;\x81\x8D\x90\n"},
        {"a text past the first 4 KiB does not help", std::string(400, '\x01') + long_text()},
    };
    for (const auto& [what, bytes] : cases) {
        const std::string path = write("f.csv", bytes);
        EXPECT_EQ(failure_of([&] { list_sheets(path); }), kNotAWorkbook) << what;
        EXPECT_EQ(failure_of([&] { read_sheet(path, "f"); }), kNotAWorkbook) << what;
    }
}

TEST_F(TextFiles, ShortFilesAndLateDamage) {
    // A zip or compound file cut within its signature is no text.
    for (const std::string& bytes : {std::string("P"), std::string("PK"), std::string("\xD0\xCF")}) {
        const std::string path = write("cut.xlsx", bytes);
        const std::string message = failure_of([&] { list_sheets(path); });
        EXPECT_NE(message, "") << bytes;
        EXPECT_EQ(message.find("Foglio"), std::string::npos) << message;
    }
    EXPECT_EQ(failure_of([&] { list_sheets(write("vuoto.csv", "")); }),
              "Il file è vuoto: non è una cartella di lavoro Excel.");
    const std::string bom = write("bom.csv", "\xEF\xBB\xBF");
    ASSERT_EQ(list_sheets(bom), std::vector<std::string>{"bom"});
    EXPECT_EQ(failure_of([&] { read_sheet(bom, "bom"); }), "Il file è vuoto: non è una cartella di lavoro Excel.");
    // Binary data past the first block: listed, then refused on reading.
    std::string late = "a;b\n";
    while (late.size() < 8192) late += "1;2\n";
    late += std::string("\0\x01\x02", 3);
    const std::string path = write("tardi.csv", late);
    ASSERT_EQ(list_sheets(path), std::vector<std::string>{"tardi"});
    EXPECT_EQ(failure_of([&] { read_sheet(path, "tardi"); }),
              "Il file di testo è danneggiato: alla riga 2049 contiene caratteri nulli, come un file binario.");
}

// What Excel shows of a text, saved as .xlsx, reads as the same table: the
// same labels, the same texts, the same empty cells, the same last row and
// column.
TEST_F(TextFiles, ReadsAsTheXlsxOfTheSameContent) {
    const std::string text = "Codice;;Nome;\n00123;;\" Rossi \";\n;;;\n\n00124;x;;\n;;;\n\n";
    const SheetTable from_text = read_sheet(write("t.csv", text), "t");
    ASSERT_EQ(from_text.column_count(), 3u);
    ASSERT_EQ(from_text.row_count(), 4u);
    const std::string xlsx = dir_ / "t.xlsx";
    write_table(xlsx, from_text);
    EXPECT_TRUE(read_sheet(xlsx, list_sheets(xlsx).front()) == from_text);
}

}  // namespace
}  // namespace brelvo
