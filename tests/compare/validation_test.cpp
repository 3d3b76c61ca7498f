#include "compare/validation.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/test_tables.hpp"
#include "workbook/failure.hpp"

namespace brelvo {
namespace {

namespace fs = std::filesystem;

std::string validation_message(const ValidationInput& form) {
    try {
        _validate(form);
        return "";
    } catch (const ValidationError& e) {
        return e.what();
    }
}

// The form with the further key columns (second and third of file 1, then of
// file 2) as given; the others choose none.
ValidationInput form(const SheetTable* df1, const SheetTable* df2, std::string column1, std::string column2,
                     std::string output, std::vector<std::string> further = {}) {
    further.resize(4);
    return {df1,           df2,       std::move(column1), std::move(column2), std::move(output),
            further[0], further[1], further[2],         further[3]};
}

TEST(Validation, ChecksRunInOrderAndTheFirstFailureWins) {
    const SheetTable t1 = testing::make_table({"Codice", "Nome"}, {});
    const SheetTable t2 = testing::make_table({"ID"}, {});
    const struct {
        ValidationInput form;
        const char* message;
    } cases[] = {
        {form(nullptr, nullptr, "", "", ""), "Carica il File Excel 1."},
        {form(&t1, nullptr, "", "", ""), "Carica il File Excel 2."},
        {form(&t1, &t2, "", "", ""), "Seleziona la colonna di confronto del File 1."},
        {form(&t1, &t2, "Nope", "", ""), "Seleziona la colonna di confronto del File 2."},
        {form(&t1, &t2, "Nope", "Nope", ""), "La colonna scelta per il File 1 non esiste nel foglio selezionato."},
        {form(&t1, &t2, "codice", "ID", "out.xlsx"), "La colonna scelta per il File 1 non esiste nel foglio selezionato."},
        {form(&t1, &t2, " Codice", "ID", "out.xlsx"), "La colonna scelta per il File 1 non esiste nel foglio selezionato."},
        {form(&t1, &t2, "Nome", "Nope", ""), "La colonna scelta per il File 2 non esiste nel foglio selezionato."},
        {form(&t1, &t2, "Nome", "ID", ""), "Seleziona il percorso del file Excel di output."},
        {form(&t1, &t2, "Nome", "ID", " \t\u00A0\u3000"), "Seleziona il percorso del file Excel di output."},
        {form(&t1, &t2, "Nome", "ID", " out.xlsx "), ""},
        {form(&t1, &t1, "Codice", "Codice", "out.xlsx"), ""},  // the same sheet for both files is allowed
    };
    for (const auto& c : cases) EXPECT_EQ(validation_message(c.form), c.message);
}

TEST(Validation, FurtherKeyColumnsAreCheckedAfterTheOthersInTheirOrder) {
    const SheetTable t1 = testing::make_table({"Fornitore", "Codice", "Taglia"}, {});
    const SheetTable t2 = testing::make_table({"Codice", "Forn.", "Taglia"}, {});
    const std::string second1 = "La seconda colonna chiave scelta per il File 1 non esiste nel foglio selezionato.";
    const std::string third1 = "La terza colonna chiave scelta per il File 1 non esiste nel foglio selezionato.";
    const std::string second2 = "La seconda colonna chiave scelta per il File 2 non esiste nel foglio selezionato.";
    const std::string third2 = "La terza colonna chiave scelta per il File 2 non esiste nel foglio selezionato.";
    const std::string order1 = "Scegli la seconda colonna chiave del File 1 prima della terza.";
    const std::string order2 = "Scegli la seconda colonna chiave del File 2 prima della terza.";
    const std::string counts = "Il File 1 e il File 2 devono avere lo stesso numero di colonne chiave.";
    const struct {
        std::vector<std::string> further;  // 1st file's second, third; 2nd file's second, third
        std::string message;
        std::string output = "out.xlsx";
    } cases[] = {
        // the seven checks come first
        {{"Nope", "Nope", "Nope", "Nope"}, "Seleziona il percorso del file Excel di output.", ""},
        // a column that is not a label: file 1's second, its third, then file 2's
        {{"Nope", "Nope", "Nope", "Nope"}, second1},
        {{"Fornitore", "Nope", "Nope", "Nope"}, third1},
        {{"Fornitore", "Taglia", "Nope", "Nope"}, second2},
        {{"", "Nope", "Forn.", "Nope"}, third1},
        {{"Fornitore", "", "(nessuna)", "Nope"}, third2},
        {{"fornitore", "", "Forn.", ""}, second1},  // exact and case-sensitive, as the first column
        {{"Fornitore ", "", "Forn.", ""}, second1},
        // a third without a second, then different numbers of key columns
        {{"", "Taglia", "", "Taglia"}, order1},
        {{"(nessuna)", "Taglia", "Forn.", "Taglia"}, order1},
        {{"Fornitore", "Taglia", "(nessuna)", "Taglia"}, order2},
        {{"Fornitore", "", "", ""}, counts},
        {{"", "", "Forn.", "Taglia"}, counts},
        {{"Fornitore", "Taglia", "Forn.", ""}, counts},
        // "" and "(nessuna)" both choose none
        {{"(nessuna)", "(nessuna)", "", ""}, ""},
        {{"Fornitore", "", "Forn.", "(nessuna)"}, ""},
        {{"Fornitore", "Taglia", "Forn.", "Taglia"}, ""},
        {{"Codice", "Codice", "Codice", "Codice"}, ""},  // a column repeated in the key is allowed
    };
    for (const auto& c : cases) {
        EXPECT_EQ(validation_message(form(&t1, &t2, "Codice", "Codice", c.output, c.further)), c.message)
            << ::testing::PrintToString(c.further);
    }
}

class OutputNotSource : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("brelvo_output_guard_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "sub");
        source_ = (dir_ / "prezzi.xlsx").string();
        std::ofstream(source_) << "x";
        std::ofstream(dir_ / "altro.xlsx") << "y";
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string refusal(const std::string& output, const std::string& s1, const std::string& s2) {
        try {
            check_output_not_source(output, s1, s2);
            return "";
        } catch (const ValidationError& e) {
            return e.what();
        }
    }

    fs::path dir_;
    std::string source_;
};

TEST_F(OutputNotSource, SameFileUnderAnySpellingIsRefused) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need a privilege on Windows (and Wine has none)";
#endif
    fs::create_symlink(source_, dir_ / "link.xlsx");
    fs::create_hard_link(source_, dir_ / "hard.xlsx");
    fs::create_directory_symlink(dir_, dir_ / "dirlink");
    fs::create_symlink("link.xlsx", dir_ / "chain.xlsx");  // relative, and a link to a link
    const std::string d = dir_.string();
    const std::string refused1 =
        "Il percorso di output coincide con il File Excel 1: scegli un altro file, per non sovrascrivere il file di "
        "origine.";
    const std::string refused2 =
        "Il percorso di output coincide con il File Excel 2: scegli un altro file, per non sovrascrivere il file di "
        "origine.";
    const struct {
        std::string output, source1, source2, message;
    } cases[] = {
        {source_, source_, "", refused1},
        {"  " + source_ + " ", source_, "", refused1},
        {d + "/./sub/../prezzi.xlsx", source_, "", refused1},
        {d + "/link.xlsx", source_, "", refused1},
        {d + "/hard.xlsx", source_, "", refused1},
        {d + "/dirlink/prezzi.xlsx", source_, "", refused1},
        {d + "/chain.xlsx", source_, "", refused1},
        {source_, d + "/link.xlsx", "", refused1},  // the source opened through a link
        {source_, d + "/altro.xlsx", " " + source_ + " ", refused2},
        // allowed: another file, a new file, the same name in another folder
        {d + "/altro.xlsx", source_, source_, ""},
        {d + "/nuovo.xlsx", source_, source_, ""},
        {d + "/sub/prezzi.xlsx", source_, "", ""},
        {source_, "", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(refusal(c.output, c.source1, c.source2), c.message) << c.output;
}

TEST_F(OutputNotSource, RelativeSpellingIsResolvedAgainstTheWorkingFolder) {
    const fs::path old = fs::current_path();
    fs::current_path(dir_);
    const std::string message = refusal("./prezzi.xlsx", source_, "");
    const std::string other = refusal("sub/../prezzi.xlsx", "", "prezzi.xlsx");
    fs::current_path(old);
    EXPECT_NE(message.find("File Excel 1"), std::string::npos) << message;
    EXPECT_NE(other.find("File Excel 2"), std::string::npos) << other;
}

}  // namespace
}  // namespace brelvo
