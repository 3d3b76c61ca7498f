// Delimited text exports through the real window: each opens with
// "Sfoglia..." as one sheet named after the file, and compares by key
// against an .xlsx; a damaged one is refused with the reader's message.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/loaded_app_fixture.hpp"
#include "support/text_files.hpp"

namespace brelvo::test {
namespace {

using App = ExcelComparatorApp;
using testing::text;
using testing::TextExport;
using testing::typical_exports;
using testing::write_bytes;

std::vector<std::string> log_lines(const std::string& log) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < log.size()) {
        const std::size_t end = log.find('\n', start);
        lines.push_back(log.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

class DelimitedTextWindowTest : public LoadedAppTest {
protected:
    std::vector<std::string> values(const char* combo) { return tk_list({combo, "cget", "-values"}); }
};

TEST_F(DelimitedTextWindowTest, TypicalExportsOpenAsOneSheetAndCompareByKeyWithAnXlsx) {
    // Keys 00123 and 00125 are in every export; 00199 in none.
    const std::string registry = write_workbook(
        "anagrafica.xlsx", testing::make_table({"Codice", "Stato"}, {{text("00125"), text("attivo")},
                                                                      {text("00199"), text("chiuso")},
                                                                      {text("00123"), text("attivo")}}));
    for (const TextExport& e : typical_exports()) {
        SCOPED_TRACE(e.file_name);
        const std::string stem = e.file_name.substr(0, e.file_name.rfind('.'));
        const std::string path = scratch() / e.file_name;
        write_bytes(path, e.bytes);
        const std::string before = log_contents();
        dialogs().calls.clear();
        load(1, path);
        load(2, registry);
        ASSERT_TRUE(dialogs().boxes().empty()) << dialogs().boxes()[0].text;
        EXPECT_EQ(log_lines(log_since(before)),
                  (std::vector<std::string>{
                      "Letto File 1 / foglio '" + stem + "' con 3 righe e " + std::to_string(e.labels.size()) +
                          " colonne.",
                      "Caricato elenco fogli del File 1: " + e.file_name,
                      "Letto File 2 / foglio 'Risultato' con 3 righe e 2 colonne.",
                      "Caricato elenco fogli del File 2: anagrafica.xlsx"}));
        EXPECT_EQ(values(App::sheet1_combo), std::vector<std::string>{stem});
        EXPECT_EQ(values(App::column1_combo), e.labels);
        EXPECT_EQ(app().get_text(field::column1_name), "Codice");

        const std::string output = scratch() / (stem + " confronto.xlsx");
        app().set_text(field::output_path, output);
        dialogs().calls.clear();
        app().run_comparison();
        ASSERT_EQ(dialogs().boxes().size(), 1u);
        EXPECT_EQ(dialogs().boxes()[0].text,
                  "File Excel generato correttamente.\n\nRighe prodotte: 2\nPercorso: " + output);

        // The rows of the export whose key the registry has, every cell as
        // the export wrote it, then the key.
        const SheetTable out = read_sheet(output, list_sheets(output).at(0));
        std::vector<std::string> labels = e.labels;
        labels.push_back("brelvo_processed_key");
        ASSERT_EQ(out.labels(), labels);
        std::vector<std::vector<std::string>> rows;
        for (const auto& row : e.rows) {
            if (row[0] != "00123" && row[0] != "00125") continue;
            rows.push_back(row);
            rows.back().push_back(row[0]);
        }
        EXPECT_TRUE(out == testing::text_table(labels, rows)) << testing::describe(out);
    }
}

TEST_F(DelimitedTextWindowTest, ADamagedExportIsListedThenRefusedOnReading) {
    const std::string path = scratch() / "rotto.csv";
    write_bytes(path, "\xEF\xBB\xBF" "Codice;Nota\n1;caff\xE8\n2;x\n");  // a UTF-8 mark, then Windows-1252
    const std::string before = log_contents();
    dialogs().answers.push_back(path);
    app().select_file(1);
    const std::string message = "Il file di testo si dichiara in UTF-8, ma alla riga 2 contiene byte che non sono "
                                "UTF-8: salvalo di nuovo in UTF-8 e riprova.";
    ASSERT_EQ(dialogs().boxes().size(), 1u);
    EXPECT_EQ(dialogs().boxes()[0].text, "Errore durante la lettura del foglio del file 1:\n" + message);
    EXPECT_EQ(log_lines(log_since(before)),
              (std::vector<std::string>{"Errore lettura foglio File 1: " + message,
                                        "Caricato elenco fogli del File 1: rotto.csv"}));
    EXPECT_EQ(app().table(1), nullptr);
    EXPECT_EQ(values(App::sheet1_combo), std::vector<std::string>{"rotto"});
}

}  // namespace
}  // namespace brelvo::test
