/*
 * Builds a difference report from two keyed tables and checks its five sheets and its counts. Each
 * side pairs a table with its key column indices and the keys derive_keys computes.
 * build_difference_report matches those keys across the sides and fills a summary, a changed
 * sheet, two sheets of rows found in only one file and a repeated-keys sheet. The fixture builds
 * one report from two versions of a price list. The other tests use small tables for key columns,
 * empty results and overlong lists, and written workbooks are read back.
 */
#include "compare/difference_report.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "compare/comparison.hpp"
#include "compare/keys.hpp"
#include "support/scratch_dir.hpp"
#include "support/test_tables.hpp"
#include "workbook/cells/cell_text.hpp"
#include "workbook/workbook_reader.hpp"
#include "workbook/write/workbook_writer.hpp"

namespace brelvo {
namespace {

using testing::labels_of;
using testing::make_table;
using testing::ScratchDir;
using testing::text;

using Row = std::vector<CellValue>;
// Integer cell, matching the whole-number cells the summary and repeated-keys sheets use for
// counts.
CellValue n(std::int64_t v) { return v; }

// Only A3 moves from kJan to kFeb, which makes Data one of a3's changed columns.
const DateTime kJan = from_civil(2024, 1, 31);
const DateTime kFeb = from_civil(2024, 2, 29);

// Two versions of a small price list. With the initial key options:
//   a1  same in both                       -> unchanged
//   a2  price changed                      -> "Modificati"
//   a3  description and date changed       -> "Modificati"
//   a4  file 1 only
//   a5  twice in file 1, once in file 2    -> repeated, not compared
//   a6  once in file 1, twice in file 2    -> repeated, not compared
//   a7  "" against a blank, 2 against 2.0  -> unchanged
//   b1  file 2 only; b2 twice, file 2 only
// "Note" is file 1's alone, "Giacenza" file 2's.
SheetTable old_list() {
    // The sixth row's " a5" loses its space to the default trim and then equals "A5" with case
    // ignored, so a5 repeats in file 1 at data rows 4 and 5.
    return make_table({"Codice", "Descrizione", "Prezzo", "Data", "Note"},
                      {
                          {text("A1"), text("Vite M6"), 0.12, kJan, text("x")},
                          {text("A2"), text("Dado M6"), 0.05, kJan, Empty{}},
                          {text("A3"), text("Rondella"), 0.03, kJan, Empty{}},
                          {text("A4"), text("Tassello"), 0.09, kJan, Empty{}},
                          {text("A5"), text("Staffa"), 1.45, kJan, Empty{}},
                          {text(" a5"), text("Staffa bis"), 1.45, kJan, Empty{}},
                          {text("A6"), text("Cerniera"), 3.80, kJan, Empty{}},
                          {text("A7"), text(""), std::int64_t{2}, kJan, text("y")},
                      });
}
SheetTable new_list() {
    // a6 and b2 appear twice each, giving file 2's two repeated keys. b2's copies, at data rows 7
    // and 9, are two of the three rows only in file 2, with B1.
    return make_table({"Codice", "Descrizione", "Prezzo", "Data", "Giacenza"},
                      {
                          {text("B1"), text("Maniglia"), 6.5, kJan, std::int64_t{12}},
                          {text("a1"), text("Vite M6"), 0.12, kJan, std::int64_t{1500}},
                          {text("A2"), text("Dado M6"), 0.06, kJan, std::int64_t{2000}},
                          {text("A3"), text("Rondella piana"), 0.03, kFeb, std::int64_t{10}},
                          {text("A5"), text("Staffa"), 1.45, kJan, std::int64_t{4}},
                          {text("A6"), text("Cerniera"), 3.80, kJan, std::int64_t{20}},
                          {text("A6"), text("Cerniera inox"), 3.90, kJan, std::int64_t{5}},
                          {text("B2"), text("Silicone"), 4.2, kJan, std::int64_t{60}},
                          {text("A7"), Empty{}, 2.0, kJan, std::int64_t{0}},
                          {text("B2"), text("Silicone"), 4.2, kJan, std::int64_t{60}},
                      });
}

// Keys on column 0, "Codice" in both lists. The side refers to the table by address, so the table
// must outlive the call.
ReportSide side(const SheetTable& t, const KeyOptions& rules, int file_num) {
    return ReportSide{&t, {0}, derive_keys(t, "Codice", file_num, rules, true)};
}

// File 2's regex removes every character other than a digit or lowercase letter. File 1 keeps the
// default rules, which the summary describes as trimming only.
ReportContext context() {
    ReportContext c;
    c.file1_path = "/dati/listino_gennaio.xlsx";
    c.file2_path = "/dati/listino_febbraio.csv";
    c.sheet1 = "Listino";
    c.sheet2 = "listino_febbraio";
    c.rules2.regex_enabled = true;
    c.rules2.regex_pattern = "[^0-9a-z]";
    return c;
}

// Copies a view's values row by row in its column order, so a whole sheet can be compared in one
// assertion.
std::vector<Row> rows_of(const TableView& t) {
    std::vector<Row> rows;
    for (std::size_t r = 0; r < t.row_count(); ++r) {
        Row row;
        for (std::size_t c = 0; c < t.column_count(); ++c) row.push_back(t.value(r, c));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Members are initialized in declaration order, so t1, t2 and ctx exist before report's
// initializer reads them. Declaring report first would read unconstructed members.
class DifferenceReportTest : public ::testing::Test {
protected:
    SheetTable t1 = old_list(), t2 = new_list();
    ReportContext ctx = context();
    std::unique_ptr<DifferenceReport> report =
        build_difference_report(side(t1, ctx.rules1, 1), side(t2, ctx.rules2, 2), ctx);
};

TEST_F(DifferenceReportTest, SummaryStatesTheRunAndTheCountsAsNumbers) {
    const TableView& s = report->summary();
    EXPECT_EQ(labels_of(s), (std::vector<std::string>{"Voce", "Valore"}));
    // Counts for the fixture data are as follows. Six keys are in both files: a1 and a7 unchanged,
    // a2 and a3 changed, a5 and a6 repeated. A4 is the only row only in file 1, and B1 and both B2
    // rows are only in file 2. Only shared non-key columns are compared.
    const std::vector<Row> expected{
        {text("File 1"), text("/dati/listino_gennaio.xlsx")},
        {text("Foglio File 1"), text("Listino")},
        {text("Colonna chiave File 1"), text("Codice")},
        {text("File 2"), text("/dati/listino_febbraio.csv")},
        {text("Foglio File 2"), text("listino_febbraio")},
        {text("Colonna chiave File 2"), text("Codice")},
        {text("Regole File 1"), text("rimuovi spazi iniziali/finali")},
        {text("Regole File 2"),
         text("rimuovi spazi iniziali/finali; espressione regolare \"[^0-9a-z]\" sostituita con \"\"")},
        {text("Ignora maiuscole/minuscole"), text("sì")},
        {text("Righe File 1"), n(8)},
        {text("Righe File 2"), n(10)},
        {text("Chiavi in entrambi i file"), n(6)},
        {text("Chiavi invariate"), n(2)},
        {text("Chiavi modificate"), n(2)},
        {text("Chiavi ripetute presenti in entrambi i file (non confrontate)"), n(2)},
        {text("Righe solo nel File 1"), n(1)},
        {text("Righe solo nel File 2"), n(3)},
        {text("Chiavi ripetute nel File 1"), n(1)},
        {text("Chiavi ripetute nel File 2"), n(2)},
        {text("Colonne confrontate"), text("Descrizione, Prezzo, Data")},
        {text("Colonne solo nel File 1"), text("Note")},
        {text("Colonne solo nel File 2"), text("Giacenza")},
        {text("Modifiche in Descrizione"), n(1)},
        {text("Modifiche in Prezzo"), n(1)},
        {text("Modifiche in Data"), n(1)},
    };
    EXPECT_EQ(rows_of(s), expected);
    const ReportCounts& c = report->counts();
    // The three classes add up to the keys found in both files: 6 = 2 + 2 + 2.
    EXPECT_EQ(c.keys_in_both, c.unchanged_keys + c.changed_keys + c.repeated_in_both);
}

TEST_F(DifferenceReportTest, ChangedSheetPairsTheComparedColumnsAndMarksTheChangedPairs) {
    const TableView& m = report->changed();
    // The columns are the processed key, then each file's key columns, then each compared column
    // as a File 1/File 2 pair, and last the list of changed columns.
    EXPECT_EQ(labels_of(m), (std::vector<std::string>{"brelvo_processed_key", "Codice (File 1)", "Codice (File 2)",
                                                      "Descrizione (File 1)", "Descrizione (File 2)",
                                                      "Prezzo (File 1)", "Prezzo (File 2)", "Data (File 1)",
                                                      "Data (File 2)", "Colonne modificate"}));
    const std::vector<Row> expected{
        {text("a2"), text("A2"), text("A2"), text("Dado M6"), text("Dado M6"), 0.05, 0.06, kJan, kJan,
         text("Prezzo")},
        {text("a3"), text("A3"), text("A3"), text("Rondella"), text("Rondella piana"), 0.03, 0.03, kJan, kFeb,
         text("Descrizione, Data")},
    };
    EXPECT_EQ(rows_of(m), expected);
    ASSERT_TRUE(m.has_cell_styles());
    // Flags follow the pairs. a2's Prezzo pair sits at columns 5-6, and a3's Descrizione and Data
    // pairs at 3-4 and 7-8. Key and list cells stay unmarked.
    const std::vector<std::vector<int>> changed{{0, 0, 0, 0, 0, 1, 1, 0, 0, 0}, {0, 0, 0, 1, 1, 0, 0, 1, 1, 0}};
    for (std::size_t r = 0; r < changed.size(); ++r)
        for (std::size_t c = 0; c < changed[r].size(); ++c)
            EXPECT_EQ(m.cell_style(r, c) == CellStyle::Changed, changed[r][c] == 1) << r << "," << c;
}

TEST_F(DifferenceReportTest, RowsOfOneFileAreThoseTheDifferentConditionGives) {
    EXPECT_EQ(report->counts().rows_only_in_file1, 1u);
    EXPECT_EQ(report->counts().rows_only_in_file2, 3u);
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "file 1" : "file 2");
        RunSettings s;
        s.compare_mode = CompareMode::Different;
        s.output_mode = first ? OutputMode::MatchedFile1 : OutputMode::MatchedFile2;
        // File 1 keeps default rules, equal to ctx.rules1, so this run derives the same keys as
        // the report.
        s.file2 = ctx.rules2;
        // The only-in sheets must equal what build_result gives for a Different comparison keeping
        // one file's rows, in labels and rows.
        const auto shape = build_result(t1, "Codice", t2, "Codice", s);
        const TableView& sheet = first ? report->only_in_file1() : report->only_in_file2();
        EXPECT_EQ(labels_of(sheet), labels_of(*shape));
        EXPECT_EQ(rows_of(sheet), rows_of(*shape));
        EXPECT_FALSE(sheet.has_cell_styles());
    }
    EXPECT_EQ(rows_of(report->only_in_file1()).at(0).at(0), text("A4"));
}

TEST_F(DifferenceReportTest, RepeatedKeysListFile1ThenFile2WithTheirSheetRows) {
    const TableView& d = report->repeated_keys();
    EXPECT_EQ(labels_of(d), (std::vector<std::string>{"brelvo_processed_key", "File", "Occorrenze", "Righe"}));
    // Each key has one line per file where it repeats, file 1 first. Righe holds sheet row
    // numbers, which are the data index plus 2 to skip the header, so a5's data rows 4 and 5
    // become "6, 7".
    const std::vector<Row> expected{
        {text("a5"), n(1), n(2), text("6, 7")},
        {text("a6"), n(2), n(2), text("7, 8")},
        {text("b2"), n(2), n(2), text("9, 11")},
    };
    EXPECT_EQ(rows_of(d), expected);
    // a5 gives one line for file 1, and a6 and b2 give two for file 2, so 1 + 2 = 3.
    EXPECT_EQ(report->counts().repeated_key_lines(), 3u);
}

TEST_F(DifferenceReportTest, WrittenWorkbookHoldsTheFiveSheetsInOrderAsTheViewsShowThem) {
    const ScratchDir dir;
    const std::string path = dir / "report.xlsx";
    write_workbook(path, report->sheets());
    // list_sheets fixes the order, and each sheet is then read back by name and compared with the
    // view at the same position.
    const std::vector<std::string> names = list_sheets(path);
    ASSERT_EQ(names, (std::vector<std::string>{"Riepilogo", "Modificati", "Solo nel File 1", "Solo nel File 2",
                                               "Chiavi ripetute"}));
    const TableView* views[] = {&report->summary(), &report->changed(), &report->only_in_file1(),
                                &report->only_in_file2(), &report->repeated_keys()};
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const SheetTable back = read_sheet(path, names[i]);
        EXPECT_EQ(labels_of(back), labels_of(*views[i]));
        std::vector<Row> want = rows_of(*views[i]);
        for (Row& row : want)
            for (CellValue& v : row)
                if (v == CellValue{std::string()}) v = Empty{};  // a workbook stores no empty text
        EXPECT_EQ(rows_of(back), want);
    }
}

TEST(DifferenceReport, EverySheetIsWrittenWithItsHeaderWhenNothingDiffers) {
    const SheetTable t = make_table({"Codice", "Prezzo"}, {{text("A"), 1.5}, {text("B"), 2.5}});
    // Identical tables match every key unchanged, so the other four sheets have no rows. Each must
    // still be written with its header row.
    const auto report = build_difference_report(side(t, KeyOptions{}, 1), side(t, KeyOptions{}, 2), {});
    EXPECT_EQ(report->counts().unchanged_keys, 2u);
    EXPECT_EQ(report->counts().keys_in_both, 2u);
    const ScratchDir dir;
    const std::string path = dir / "vuoto.xlsx";
    write_workbook(path, report->sheets());
    for (const char* name : {"Modificati", "Solo nel File 1", "Solo nel File 2", "Chiavi ripetute"}) {
        const SheetTable back = read_sheet(path, name);
        EXPECT_EQ(back.row_count(), 0u) << name;
        EXPECT_GT(back.column_count(), 0u) << name;
    }
}

TEST(DifferenceReport, KeyColumnsAreNeverComparedWhateverTheirLabels) {
    // File 1 keys on "Codice", file 2 on "Code"; file 2 also has a plain
    // column "Codice", which file 1's key label keeps out of the comparison.
    const SheetTable t1 = make_table({"Codice", "Code", "Prezzo"}, {{text("A"), text("z"), 1.0}});
    const SheetTable t2 = make_table({"Code", "Codice", "Prezzo"}, {{text("a"), text("q"), 2.0}});
    ReportSide s1{&t1, {0}, derive_keys(t1, "Codice", 1, KeyOptions{}, true)};
    ReportSide s2{&t2, {0}, derive_keys(t2, "Code", 2, KeyOptions{}, true)};
    const auto report = build_difference_report(std::move(s1), std::move(s2), {});
    const std::vector<Row> summary = rows_of(report->summary());
    // Indices 2, 5, 19, 20 and 21 are the summary rows for the two key columns and the three
    // column lists.
    EXPECT_EQ(summary.at(2), (Row{text("Colonna chiave File 1"), text("Codice")}));
    EXPECT_EQ(summary.at(5), (Row{text("Colonna chiave File 2"), text("Code")}));
    // File 1's plain "Code" and file 2's plain "Codice" each carry the other file's key label. So
    // neither is compared nor listed as one file's alone.
    EXPECT_EQ(summary.at(19), (Row{text("Colonne confrontate"), text("Prezzo")}));
    EXPECT_EQ(summary.at(20), (Row{text("Colonne solo nel File 1"), text("")}));
    EXPECT_EQ(summary.at(21), (Row{text("Colonne solo nel File 2"), text("")}));
    EXPECT_EQ(labels_of(report->changed()),
              (std::vector<std::string>{"brelvo_processed_key", "Codice (File 1)", "Code (File 2)", "Prezzo (File 1)",
                                        "Prezzo (File 2)", "Colonne modificate"}));
}

TEST(DifferenceReport, AKeyOfTwoColumnsShowsEveryKeyColumnAndComparesNone) {
    // The same code from two suppliers; file 2 has its columns in another
    // order. "x | y" + "z" and "x" + "y | z" are shown alike but are two keys.
    const SheetTable t1 = make_table({"Fornitore", "Codice", "Prezzo"}, {{text("ACME"), text("A1"), 1.0},
                                                                         {text("Beta"), text("A1"), 2.0},
                                                                         {text("x | y"), text("z"), 3.0}});
    const SheetTable t2 = make_table({"Codice", "Fornitore", "Prezzo"}, {{text("a1"), text("acme"), 1.5},
                                                                         {text("A1"), text("BETA"), 2.0},
                                                                         {text("y | z"), text("x"), 3.0}});
    const KeyLabels key{"Fornitore", "Codice"};
    ReportSide s1{&t1, {0, 1}, derive_keys(t1, key, 1, KeyOptions{}, true)};
    // Key column indices are given in key order. In file 2, Fornitore is column 1 and Codice
    // column 0.
    ReportSide s2{&t2, {1, 0}, derive_keys(t2, key, 2, KeyOptions{}, true)};
    const auto report = build_difference_report(std::move(s1), std::move(s2), {});

    EXPECT_EQ(labels_of(report->changed()),
              (std::vector<std::string>{"brelvo_processed_key", "Fornitore (File 1)", "Codice (File 1)",
                                        "Fornitore (File 2)", "Codice (File 2)", "Prezzo (File 1)", "Prezzo (File 2)",
                                        "Colonne modificate"}));
    // Parts are joined with " | " after case folding. File 2's key columns are shown in key order,
    // so "a1", "acme" appears as "acme", "a1". Only acme's price differs, 1.0 against 1.5.
    EXPECT_EQ(rows_of(report->changed()), (std::vector<Row>{{text("acme | a1"), text("ACME"), text("A1"), text("acme"),
                                                             text("a1"), 1.0, 1.5, text("Prezzo")}}));
    const std::vector<Row> summary = rows_of(report->summary());
    EXPECT_EQ(summary.at(2), (Row{text("Colonna chiave File 1"), text("Fornitore + Codice")}));
    EXPECT_EQ(summary.at(5), (Row{text("Colonna chiave File 2"), text("Fornitore + Codice")}));
    EXPECT_EQ(summary.at(19), (Row{text("Colonne confrontate"), text("Prezzo")}));
    const ReportCounts& counts = report->counts();
    // acme and beta match, and beta's equal price leaves it unchanged. The x/y/z rows match
    // nothing, so each is left only in its own file.
    EXPECT_EQ(counts.keys_in_both, 2u);
    EXPECT_EQ(counts.unchanged_keys, 1u);
    EXPECT_EQ(counts.changed_keys, 1u);
    EXPECT_EQ(counts.rows_only_in_file1, 1u);
    EXPECT_EQ(counts.rows_only_in_file2, 1u);
    // Both rows show the same joined text although their parts differ.
    EXPECT_EQ(report->only_in_file1().text(0, 3), "x | y | z");
    EXPECT_EQ(report->only_in_file2().text(0, 3), "x | y | z");
}

TEST(DifferenceReport, AKeyHeldByMoreRowsThanACellCanListStopsItsList) {
    // The other table is empty, so X repeats only in file 1, and its 10,000 row numbers cannot fit
    // in one cell.
    std::vector<std::vector<CellValue>> rows(10'000, {text("X")});
    const SheetTable t = make_table({"Codice"}, rows);
    const SheetTable other = make_table({"Codice"}, {});
    const auto report = build_difference_report(side(t, KeyOptions{}, 1), side(other, KeyOptions{}, 2), {});
    const TableView& d = report->repeated_keys();
    ASSERT_EQ(d.row_count(), 1u);
    EXPECT_EQ(d.whole(0, 2), 10'000);
    const std::string_view list = d.text(0, 3);
    EXPECT_LE(list.size(), kMaxCellTextLength);
    // Data rows 0, 1, 2 are sheet rows 2, 3, 4. The count in column 2 stays exact while the list
    // is cut with the " … e altre " marker.
    EXPECT_EQ(list.substr(0, 9), "2, 3, 4, ");
    EXPECT_NE(list.find(" … e altre "), std::string_view::npos);
}

TEST(DifferenceReport, ListsOfThousandsOfColumnsStopWithinTheirCell) {
    // 3,000 shared columns with long labels: "Colonne confrontate" and a row's
    // "Colonne modificate" would hold 60,000 characters.
    std::vector<std::string> labels{"Codice"};
    for (int c = 0; c < 3000; ++c) labels.push_back("Colonna dal nome lungo " + std::to_string(c));
    std::vector<CellValue> old_row(labels.size(), CellValue{std::int64_t{1}}), new_row = old_row;
    old_row[0] = new_row[0] = text("A");
    // Every non-key column goes from 1 to 2, so all 3,000 are compared and all are listed as
    // changed in the single row.
    for (std::size_t c = 1; c < new_row.size(); ++c) new_row[c] = std::int64_t{2};
    const SheetTable t1 = make_table(labels, {old_row}), t2 = make_table(labels, {new_row});
    const auto report = build_difference_report(side(t1, KeyOptions{}, 1), side(t2, KeyOptions{}, 2), {});
    // Row 19, column 1 is the "Colonne confrontate" value, and the changed sheet's last column
    // lists the changed columns.
    const std::string_view compared = report->summary().text(19, 1);
    const std::string_view changed = report->changed().text(0, report->changed().column_count() - 1);
    for (const std::string_view list : {compared, changed}) {
        EXPECT_LE(list.size(), kMaxCellTextLength);
        // "Colonna dal nome lungo 0" has 24 characters, so the first 50 characters are two labels
        // joined by ", ".
        EXPECT_EQ(list.substr(0, 50), "Colonna dal nome lungo 0, Colonna dal nome lungo 1");
        EXPECT_NE(list.find(" … e altre "), std::string_view::npos);
    }
    const ScratchDir dir;
    EXPECT_NO_THROW(write_workbook(dir / "largo.xlsx", report->sheets()));
}

TEST(DescribeKeyRules, NamesEveryRuleInForceInTheirOrder) {
    // KeyOptions is filled by position with five flags, a pattern and a replacement. With every
    // flag off the description is "nessuna".
    EXPECT_EQ(describe_key_rules(KeyOptions{false, false, false, false, false, "", ""}), "nessuna");
    // With all five set, the rules are named in a fixed order joined by "; ", and the regex entry
    // quotes pattern and replacement as given.
    EXPECT_EQ(describe_key_rules(KeyOptions{true, true, true, true, true, "^it-(\\d+)$", "$1"}),
              "rimuovi spazi iniziali/finali; rimuovi tutti gli spazi interni; converti in minuscolo; converti in "
              "maiuscolo; espressione regolare \"^it-(\\d+)$\" sostituita con \"$1\"");
}

}  // namespace
}  // namespace brelvo
