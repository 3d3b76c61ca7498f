// The user guide's worked example, run on the committed example workbooks:
// every row count, key and column the README states must be what the
// program produces, so the guide cannot drift from the program.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "compare/comparison.hpp"
#include "compare/difference_report.hpp"
#include "support/scratch_dir.hpp"
#include "workbook/cells/cell_text.hpp"
#include "workbook/platform/native_path.hpp"
#include "workbook/workbook_reader.hpp"
#include "workbook/write/workbook_writer.hpp"

namespace brelvo {
namespace {

const std::string kExamples = std::string(BRELVO_TEST_DIR) + "/../examples/";

struct Case {
    const char* name;
    RunSettings settings;
    std::vector<std::string> labels;
    std::vector<std::string> keys;    // brelvo_processed_key, row by row
    std::vector<std::string> merges;  // _merge row by row (joined shapes only)
};

RunSettings settings(CompareMode compare, OutputMode output, JoinMode join = JoinMode::Left) {
    RunSettings s;
    s.compare_mode = compare;
    s.output_mode = output;
    s.join_mode = join;
    return s;
}

RunSettings digits_only(RunSettings s) {
    for (KeyOptions* o : {&s.file1, &s.file2}) {
        o->regex_enabled = true;
        o->regex_pattern = "[^0-9]";
        o->regex_repl = "";
    }
    return s;
}

const std::vector<std::string> kFile1Labels{"Codice", "Descrizione", "Prezzo", "brelvo_processed_key"};
const std::vector<std::string> kFile2Labels{"Codice", "Descrizione", "Prezzo", "Giacenza", "brelvo_processed_key"};
const std::vector<std::string> kJoinLabels{"brelvo_processed_key", "Codice_file1",      "Codice_file2",
                                           "Descrizione_file1",    "Descrizione_file2", "Prezzo_file1",
                                           "Prezzo_file2",         "Giacenza",          "_merge"};

std::vector<Case> guide_cases() {
    RunSettings case_sensitive = settings(CompareMode::Equal, OutputMode::MatchedFile1);
    case_sensitive.case_insensitive = false;
    return {
        {"codes in both lists", settings(CompareMode::Equal, OutputMode::MatchedFile1), kFile1Labels,
         {"it-0101", "it-0102", "it-0103", "it-0104", "it-0210", "it-0321", "it-0450", "it-0451"}, {}},
        {"supplier codes missing from the warehouse", settings(CompareMode::Different, OutputMode::MatchedFile1),
         kFile1Labels, {"it-0105", "it-0211", "it 0320", "it-0500"}, {}},
        {"warehouse codes missing from the supplier", settings(CompareMode::Different, OutputMode::MatchedFile2),
         kFile2Labels, {"it-0320", "it-0600", "it-0601", "it-0602", "it-0700"}, {}},
        {"inner join of the common codes", settings(CompareMode::Equal, OutputMode::Joined, JoinMode::Inner),
         kJoinLabels, {"it-0101", "it-0102", "it-0103", "it-0104", "it-0210", "it-0321", "it-0450", "it-0451"},
         std::vector<std::string>(8, "both")},
        {"outer join of the unmatched codes", settings(CompareMode::Different, OutputMode::Joined, JoinMode::Outer),
         kJoinLabels,
         {"it-0105", "it-0211", "it 0320", "it-0500", "it-0320", "it-0600", "it-0601", "it-0602", "it-0700"},
         {"left_only", "left_only", "left_only", "left_only", "right_only", "right_only", "right_only", "right_only",
          "right_only"}},
        {"lookup: every supplier row, with the warehouse columns where the code exists",
         settings(CompareMode::All, OutputMode::Joined, JoinMode::Left), kJoinLabels,
         {"it-0101", "it-0102", "it-0103", "it-0104", "it-0105", "it-0210", "it-0211", "it 0320", "it-0321", "it-0450",
          "it-0451", "it-0500"},
         {"both", "both", "both", "both", "left_only", "both", "left_only", "left_only", "both", "both", "both",
          "left_only"}},
        {"digits only", digits_only(settings(CompareMode::Equal, OutputMode::MatchedFile1)), kFile1Labels,
         {"0101", "0102", "0103", "0104", "0210", "0320", "0321", "0450", "0451"}, {}},
        {"digits only, missing codes", digits_only(settings(CompareMode::Different, OutputMode::MatchedFile1)),
         kFile1Labels, {"0105", "0211", "0500"}, {}},
        {"case-sensitive", case_sensitive, kFile1Labels,
         {"IT-0101", "IT-0103", "IT-0210", "IT-0321", "IT-0450"}, {}},
    };
}

TEST(UserGuideExamples, ProduceWhatTheGuideStates) {
    const SheetTable supplier = read_sheet(kExamples + "listino_fornitore.xlsx", "Listino");
    const SheetTable warehouse = read_sheet(kExamples + "listino_magazzino.xlsx", "Magazzino");
    ASSERT_EQ(supplier.row_count(), 12u);
    ASSERT_EQ(warehouse.row_count(), 13u);

    for (const Case& c : guide_cases()) {
        SCOPED_TRACE(c.name);
        const auto result = build_result(supplier, "Codice", warehouse, "Codice", c.settings);
        std::vector<std::string> labels;
        for (std::size_t col = 0; col < result->column_count(); ++col) labels.emplace_back(result->column_label(col));
        EXPECT_EQ(labels, c.labels);
        if (labels != c.labels) continue;

        const std::size_t key_col = static_cast<std::size_t>(
            std::find(labels.begin(), labels.end(), "brelvo_processed_key") - labels.begin());
        std::vector<std::string> keys, merges;
        for (std::size_t row = 0; row < result->row_count(); ++row) {
            keys.emplace_back(result->text(row, key_col));
            if (c.labels == kJoinLabels) merges.emplace_back(result->text(row, labels.size() - 1));
        }
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(merges, c.merges);
    }
}

// The guide's key of two columns: supplier and code in two years' prices.
TEST(UserGuideExamples, SupplierAndCodeProduceWhatTheGuideStates) {
    const SheetTable old_prices = read_sheet(kExamples + "prezzi_fornitori_2024.xlsx", "Prezzi");
    const SheetTable new_prices = read_sheet(kExamples + "prezzi_fornitori_2025.xlsx", "Prezzi");
    const KeyLabels key{"Fornitore", "Codice"};
    const auto common = build_result(old_prices, key, new_prices, key,
                                     settings(CompareMode::Equal, OutputMode::Joined, JoinMode::Inner));
    const std::vector<std::string> labels{"brelvo_processed_key", "Fornitore_file1", "Fornitore_file2", "Codice_file1",
                                          "Codice_file2",         "Prezzo_file1",    "Prezzo_file2",    "_merge"};
    std::vector<std::string> got;
    for (std::size_t col = 0; col < common->column_count(); ++col) got.emplace_back(common->column_label(col));
    EXPECT_EQ(got, labels);
    const struct {
        const char* key;
        double before, after;
    } rows[] = {{"rossi | vt-100", 0.12, 0.13}, {"bianchi | vt-100", 0.10, 0.10}, {"rossi | dd-200", 0.05, 0.06},
                {"bianchi | rn-300", 0.03, 0.03}};
    ASSERT_EQ(common->row_count(), std::size(rows));
    for (std::size_t r = 0; r < std::size(rows); ++r) {
        EXPECT_EQ(common->text(r, 0), rows[r].key);
        EXPECT_EQ(common->decimal(r, 5), rows[r].before);
        EXPECT_EQ(common->decimal(r, 6), rows[r].after);
    }

    const auto unmatched = build_result(old_prices, key, new_prices, key,
                                        settings(CompareMode::Different, OutputMode::Joined, JoinMode::Outer));
    ASSERT_EQ(unmatched->row_count(), 2u);
    EXPECT_EQ(unmatched->text(0, 0), "verdi | vt-100");
    EXPECT_EQ(unmatched->text(0, 7), "left_only");
    EXPECT_EQ(unmatched->text(1, 0), "verdi | dd-200");
    EXPECT_EQ(unmatched->text(1, 7), "right_only");

    // The code alone pairs the prices of different suppliers.
    EXPECT_EQ(build_result(old_prices, "Codice", new_prices, "Codice",
                           settings(CompareMode::Equal, OutputMode::Joined, JoinMode::Inner))
                  ->row_count(),
              9u);
}

// Each case's result, written as the program writes it, reads back cell for
// cell. With BRELVO_EXAMPLE_RESULTS naming a folder, the workbooks are kept
// there (one per case, numbered in order), so that the results of two builds
// of the program (Linux and Windows) can be compared cell by cell.
TEST(UserGuideExamples, WrittenResultsReadBackCellForCell) {
    const SheetTable supplier = read_sheet(kExamples + "listino_fornitore.xlsx", "Listino");
    const SheetTable warehouse = read_sheet(kExamples + "listino_magazzino.xlsx", "Magazzino");
    testing::ScratchDir scratch;
    const char* kept = std::getenv("BRELVO_EXAMPLE_RESULTS");
    const std::filesystem::path folder = kept && *kept ? native_path(kept) : scratch.path();
    std::filesystem::create_directories(folder);

    int number = 0;
    for (const Case& c : guide_cases()) {
        SCOPED_TRACE(c.name);
        const auto result = build_result(supplier, "Codice", warehouse, "Codice", c.settings);
        const std::string path = utf8_name(folder / ("esempio-" + std::to_string(++number) + ".xlsx"));
        write_table(path, *result);
        const SheetTable back = read_sheet(path, "Risultato");
        ASSERT_EQ(back.column_count(), result->column_count());
        ASSERT_EQ(back.row_count(), result->row_count());
        for (std::size_t col = 0; col < back.column_count(); ++col) {
            EXPECT_EQ(back.column_label(col), result->column_label(col));
            for (std::size_t row = 0; row < back.row_count(); ++row)
                EXPECT_EQ(back.value(row, col), result->value(row, col)) << "row " << row << ", column " << col;
        }
    }
}

// The table as a spreadsheet's ";" CSV export with decimal commas writes it:
// every value a text, "0,12" for 0.12.
std::string csv_export(const SheetTable& t) {
    std::string csv;
    auto field = [&](std::string value) {
        if (value.find_first_of(";\"\n") != std::string::npos) {
            std::string quoted = "\"";
            for (const char ch : value) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            value = quoted + "\"";
        }
        csv += value;
    };
    for (std::size_t c = 0; c < t.column_count(); ++c) {
        if (c > 0) csv += ';';
        field(t.label(c));
    }
    csv += "\r\n";
    for (std::size_t r = 0; r < t.row_count(); ++r) {
        for (std::size_t c = 0; c < t.column_count(); ++c) {
            if (c > 0) csv += ';';
            std::string value = cell_text(t.value(r, c));
            if (t.kind(r, c) == CellKind::Decimal)
                for (char& ch : value)
                    if (ch == '.') ch = ',';
            field(value);
        }
        csv += "\r\n";
    }
    return csv;
}

std::unique_ptr<DifferenceReport> example_report(const SheetTable& supplier, const SheetTable& warehouse) {
    const KeyOptions initial;
    return build_difference_report(
        ReportSide{&supplier, {0}, derive_keys(supplier, "Codice", 1, initial, true)},
        ReportSide{&warehouse, {0}, derive_keys(warehouse, "Codice", 2, initial, true)}, ReportContext{});
}

// "Modificati": the key and the changed columns of each row.
std::vector<std::string> changed_rows(const DifferenceReport& report) {
    const TableView& m = report.changed();
    std::vector<std::string> rows;
    for (std::size_t r = 0; r < m.row_count(); ++r)
        rows.push_back(std::string(m.text(r, 0)) + ": " + std::string(m.text(r, m.column_count() - 1)));
    return rows;
}

TEST(UserGuideExamples, ChangeReportIsTheSameFromTheWorkbooksAndFromTheirCsvExports) {
    const SheetTable supplier = read_sheet(kExamples + "listino_fornitore.xlsx", "Listino");
    const SheetTable warehouse = read_sheet(kExamples + "listino_magazzino.xlsx", "Magazzino");
    const std::vector<std::string> expected{
        "it-0101: Descrizione", "it-0102: Descrizione, Prezzo", "it-0103: Descrizione",
        "it-0104: Descrizione", "it-0210: Descrizione",         "it-0321: Descrizione",
        "it-0450: Descrizione, Prezzo", "it-0451: Descrizione",
    };
    const auto from_workbooks = example_report(supplier, warehouse);
    EXPECT_EQ(changed_rows(*from_workbooks), expected);
    EXPECT_EQ(from_workbooks->counts().rows_only_in_file1, 4u);
    EXPECT_EQ(from_workbooks->counts().rows_only_in_file2, 5u);
    EXPECT_EQ(from_workbooks->counts().repeated_key_lines(), 0u);

    testing::ScratchDir dir;
    testing::write_bytes(dir / "listino_fornitore.csv", csv_export(supplier));
    testing::write_bytes(dir / "listino_magazzino.csv", csv_export(warehouse));
    const SheetTable supplier_csv = read_sheet(dir / "listino_fornitore.csv", "listino_fornitore");
    const SheetTable warehouse_csv = read_sheet(dir / "listino_magazzino.csv", "listino_magazzino");
    ASSERT_EQ(supplier_csv.kind(0, 2), CellKind::Text);  // "0,12": the export's text, as read
    ASSERT_EQ(std::string(supplier_csv.text(0, 2)), "0,12");
    EXPECT_EQ(changed_rows(*example_report(supplier_csv, warehouse_csv)), expected);
    EXPECT_EQ(changed_rows(*example_report(supplier, warehouse_csv)), expected);
    EXPECT_EQ(changed_rows(*example_report(supplier_csv, warehouse)), expected);
}

}  // namespace
}  // namespace brelvo
