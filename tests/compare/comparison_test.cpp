#include "compare/comparison.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>

#include <unistd.h>

#include "compare/compare_messages.hpp"
#include "support/comparison_pair.hpp"
#include "support/failure_of.hpp"
#include "support/test_tables.hpp"
#include "workbook/cells/cell_text.hpp"
#include "workbook/failure.hpp"
#include "workbook/workbook_reader.hpp"
#include "workbook/write/workbook_writer.hpp"

namespace brelvo {
namespace {

namespace fs = std::filesystem;
using testing::file1;
using testing::file2;
using testing::kJoinedLabels;
using testing::kPairs;
using testing::labels_of;
using testing::make_table;
using testing::N;
using testing::Pair;
using testing::text;

struct Expectation {
    const char* output;
    const char* condition;
    const char* join;
    std::vector<Pair> rows;
};

const std::vector<std::string> kMatched1Labels = {"Codice", "Nome", "Prezzo", "brelvo_processed_key"};
const std::vector<std::string> kMatched2Labels = {"Codice", "Qta", "brelvo_processed_key"};
// The source of each joined column between the key and `_merge`: the file
// (1 or 2) and its column; "Codice" of file 2 stands beside its twin.
const std::vector<std::pair<int, std::size_t>> kJoinedSources = {{1, 0}, {2, 0}, {1, 1}, {1, 2}, {2, 1}};

RunSettings settings_for(const char* output, const char* condition, const char* join) {
    RunSettings s;
    s.output_mode = parse_output_mode(output);
    s.compare_mode = parse_compare_mode(condition);
    s.join_mode = parse_join_mode(join);
    return s;  // initial key options: strip and ignore case
}

// A workbook has no empty text cell: the writer leaves "" blank.
CellValue as_stored(CellValue v, bool read_back) {
    if (read_back && v == CellValue{std::string()}) return Empty{};
    return v;
}

// Checks every cell of `result` against the source rows it should show
// (`read_back`: `result` was read from the written workbook).
void expect_rows(const TableView& result, const SheetTable& t1, const SheetTable& t2, const KeyColumn& k1,
                 const KeyColumn& k2, const std::vector<Pair>& rows, bool joined, bool file1, bool read_back = false,
                 const std::vector<std::pair<int, std::size_t>>& joined_sources = kJoinedSources) {
    ASSERT_EQ(result.row_count(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Pair p = rows[r];
        std::size_t col = 0;
        auto expect_cell = [&](const SheetTable& t, int row, std::size_t c) {
            const CellValue want =
                as_stored(row == N ? CellValue{Empty{}} : t.value(static_cast<std::size_t>(row), c), read_back);
            EXPECT_EQ(result.value(r, col), want) << "row " << r << " column " << result.column_label(col);
            ++col;
        };
        const std::string key(p.left != N ? k1[static_cast<std::size_t>(p.left)] : k2[static_cast<std::size_t>(p.right)]);
        if (!joined) {
            const SheetTable& own = file1 ? t1 : t2;
            for (std::size_t c = 0; c < own.column_count(); ++c) expect_cell(own, file1 ? p.left : p.right, c);
            EXPECT_EQ(result.value(r, col), as_stored(key, read_back));
            continue;
        }
        EXPECT_EQ(result.value(r, col++), as_stored(key, read_back));
        for (const auto& [file, c] : joined_sources) {
            if (file == 1) expect_cell(t1, p.left, c);
            else expect_cell(t2, p.right, c);
        }
        const char* merge = p.left == N ? "right_only" : p.right == N ? "left_only" : "both";
        EXPECT_EQ(result.value(r, col), CellValue{std::string(merge)}) << "row " << r;
    }
}

const std::vector<Expectation> kExpectations = {
    {"matched_file1", "equal", "left", {{0, N}, {1, N}, {2, N}, {4, N}}},
    {"matched_file1", "different", "left", {{3, N}}},
    {"matched_file2", "equal", "left", {{N, 0}, {N, 2}, {N, 3}, {N, 4}, {N, 5}}},
    {"matched_file2", "different", "left", {{N, 1}}},
    {"joined", "equal", "left", kPairs},
    {"joined", "equal", "right", kPairs},
    {"joined", "equal", "inner", kPairs},
    {"joined", "equal", "outer", kPairs},
    {"joined", "different", "left", {{3, N}}},
    {"joined", "different", "right", {{N, 1}}},
    {"joined", "different", "inner", {}},
    {"joined", "different", "outer", {{3, N}, {N, 1}}},
    // No filter: every row of the shape, the lookup of a left join among them.
    {"matched_file1", "all", "left", {{0, N}, {1, N}, {2, N}, {3, N}, {4, N}}},
    {"matched_file2", "all", "left", {{N, 0}, {N, 1}, {N, 2}, {N, 3}, {N, 4}, {N, 5}}},
    {"joined", "all", "left", {{0, 0}, {0, 3}, {1, 0}, {1, 3}, {2, 2}, {2, 5}, {3, N}, {4, 4}}},
    // file 2 leads a right join: its rows in order, each with its partners
    {"joined", "all", "right", {{0, 0}, {1, 0}, {N, 1}, {2, 2}, {0, 3}, {1, 3}, {4, 4}, {2, 5}}},
    {"joined", "all", "inner", kPairs},
    {"joined", "all", "outer", {{0, 0}, {0, 3}, {1, 0}, {1, 3}, {2, 2}, {2, 5}, {3, N}, {4, 4}, {N, 1}}},
};

TEST(ComparisonRun, EveryShapeConditionAndJoinKind) {
    const SheetTable t1 = file1();
    const SheetTable t2 = file2();
    const KeyColumn k1 = derive_keys(t1, "Codice", 1, KeyOptions{}, true);
    const KeyColumn k2 = derive_keys(t2, "Codice", 2, KeyOptions{}, true);
    for (const auto& e : kExpectations) {
        SCOPED_TRACE(std::string(e.output) + " " + e.condition + " " + e.join);
        const auto result = build_result(t1, "Codice", t2, "Codice", settings_for(e.output, e.condition, e.join));
        const bool joined = std::string(e.output) == "joined";
        const bool first = std::string(e.output) == "matched_file1";
        EXPECT_EQ(labels_of(*result), joined ? kJoinedLabels : first ? kMatched1Labels : kMatched2Labels);
        expect_rows(*result, t1, t2, k1, k2, e.rows, joined, first);
    }
    // matched shapes under other join kinds are the same rows
    for (const char* join : {"right", "inner", "outer"}) {
        EXPECT_EQ(build_result(t1, "Codice", t2, "Codice", settings_for("matched_file1", "equal", join))->row_count(), 4u);
        EXPECT_EQ(build_result(t1, "Codice", t2, "Codice", settings_for("matched_file2", "all", join))->row_count(), 6u);
    }
}

// The written workbook, read back, holds exactly the result: every shape,
// condition and join kind, with the labels, the typed cells and `_merge`.
TEST(ComparisonRun, WrittenResultReadsBackAsExpected) {
    const fs::path dir = fs::temp_directory_path() / ("brelvo_result_roundtrip_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const SheetTable t1 = file1();
    const SheetTable t2 = file2();
    const KeyColumn k1 = derive_keys(t1, "Codice", 1, KeyOptions{}, true);
    const KeyColumn k2 = derive_keys(t2, "Codice", 2, KeyOptions{}, true);
    for (const auto& e : kExpectations) {
        SCOPED_TRACE(std::string(e.output) + " " + e.condition + " " + e.join);
        const auto result = build_result(t1, "Codice", t2, "Codice", settings_for(e.output, e.condition, e.join));
        const std::string path = (dir / (std::string(e.output) + "_" + e.condition + "_" + e.join + ".xlsx")).string();
        write_table(path, *result);
        const std::vector<std::string> sheets = list_sheets(path);
        ASSERT_EQ(sheets.size(), 1u);
        const SheetTable back = read_sheet(path, sheets[0]);
        const bool joined = std::string(e.output) == "joined";
        const bool first = std::string(e.output) == "matched_file1";
        EXPECT_EQ(labels_of(back), joined ? kJoinedLabels : first ? kMatched1Labels : kMatched2Labels);
        expect_rows(back, t1, t2, k1, k2, e.rows, joined, first, /*read_back=*/true);
    }
    fs::remove_all(dir);
}

// A key of two columns: supplier and code, in another order in file 2. The
// code alone repeats ("A1" of two suppliers); the supplier and code of
// file 1's last row and file 2's last row are both shown "x | y | z" but are
// different parts, so they do not meet.
//   keys1: acme | a1, beta | a1, acme | b2, acme | a1, x | y | z
//   keys2: beta | a1, acme | a1, acme | c3, x | y | z
SheetTable supplier_file1() {
    return make_table({"Fornitore", "Codice", "Prezzo"}, {
                                                             {text("ACME"), text("A1"), std::int64_t{10}},
                                                             {text("Beta"), text("A1"), std::int64_t{11}},
                                                             {text("ACME"), text("B2"), std::int64_t{12}},
                                                             {text(" acme"), text("a1 "), std::int64_t{13}},
                                                             {text("x | y"), text("z"), std::int64_t{14}},
                                                         });
}
SheetTable supplier_file2() {
    return make_table({"Codice", "Forn.", "Qta"}, {
                                                      {text("A1"), text("Beta"), std::int64_t{1}},
                                                      {text("A1"), text("ACME"), std::int64_t{2}},
                                                      {text("C3"), text("ACME"), std::int64_t{3}},
                                                      {text("y | z"), text("x"), std::int64_t{4}},
                                                  });
}

TEST(ComparisonRun, AKeyOfTwoColumnsInEveryShapeConditionAndJoinKind) {
    const fs::path dir = fs::temp_directory_path() / ("brelvo_two_column_key_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const SheetTable t1 = supplier_file1();
    const SheetTable t2 = supplier_file2();
    const KeyLabels columns1{"Fornitore", "Codice"};
    const KeyLabels columns2{"Forn.", "Codice"};
    const KeyColumn k1 = derive_keys(t1, columns1, 1, KeyOptions{}, true);
    const KeyColumn k2 = derive_keys(t2, columns2, 2, KeyOptions{}, true);
    ASSERT_EQ(k1[0], "acme | a1");
    ASSERT_EQ(k2[3], "x | y | z");
    const std::vector<Pair> pairs = {{0, 1}, {1, 0}, {3, 1}};
    const std::vector<Expectation> expectations = {
        {"matched_file1", "equal", "left", {{0, N}, {1, N}, {3, N}}},
        {"matched_file1", "different", "left", {{2, N}, {4, N}}},
        {"matched_file2", "equal", "left", {{N, 0}, {N, 1}}},
        {"matched_file2", "different", "left", {{N, 2}, {N, 3}}},
        {"joined", "equal", "left", pairs},
        {"joined", "equal", "outer", pairs},
        {"joined", "different", "left", {{2, N}, {4, N}}},
        {"joined", "different", "right", {{N, 2}, {N, 3}}},
        {"joined", "different", "inner", {}},
        {"joined", "different", "outer", {{2, N}, {4, N}, {N, 2}, {N, 3}}},
    };
    const std::vector<std::string> joined_labels = {"brelvo_processed_key", "Fornitore", "Codice_file1", "Codice_file2",
                                                    "Prezzo", "Forn.", "Qta", "_merge"};
    const std::vector<std::pair<int, std::size_t>> joined_sources = {{1, 0}, {1, 1}, {2, 0}, {1, 2}, {2, 1}, {2, 2}};
    for (const auto& e : expectations) {
        SCOPED_TRACE(std::string(e.output) + " " + e.condition + " " + e.join);
        const auto result = build_result(t1, columns1, t2, columns2, settings_for(e.output, e.condition, e.join));
        const bool joined = std::string(e.output) == "joined";
        const bool first = std::string(e.output) == "matched_file1";
        if (joined) {
            EXPECT_EQ(labels_of(*result), joined_labels);
        }
        expect_rows(*result, t1, t2, k1, k2, e.rows, joined, first, false, joined_sources);
        // and as written: the key column holds the parts joined by " | "
        const std::string path = (dir / (std::string(e.output) + "_" + e.condition + "_" + e.join + ".xlsx")).string();
        write_table(path, *result);
        expect_rows(read_sheet(path, list_sheets(path).at(0)), t1, t2, k1, k2, e.rows, joined, first, true,
                    joined_sources);
    }
    fs::remove_all(dir);
}

TEST(ComparisonRun, KeysOfDifferentNumbersOfColumnsAreRefused) {
    const SheetTable t1 = supplier_file1();
    const SheetTable t2 = supplier_file2();
    try {
        build_result(t1, KeyLabels{"Fornitore", "Codice"}, t2, "Codice", RunSettings{});
        ADD_FAILURE() << "keys of two and of one column were compared";
    } catch (const ValidationError& e) {
        EXPECT_STREQ(e.what(), kDifferentKeyCountsMessage);
    }
    EXPECT_THROW(build_result(t1, derive_keys(t1, KeyLabels{"Fornitore", "Codice"}, 1, KeyOptions{}, true), t2,
                              derive_keys(t2, "Codice", 2, KeyOptions{}, true), RunSettings{}),
                 std::invalid_argument);
}

TEST(ComparisonRun, CellsKeepTheirTypesInTheResult) {
    const SheetTable t1 = file1();
    const SheetTable t2 = file2();
    const auto r = build_result(t1, "Codice", t2, "Codice", settings_for("joined", "equal", "inner"));
    // last pair: file 1's whole number 7 meets file 2's text "7"
    EXPECT_EQ(r->value(6, 1), CellValue{std::int64_t{7}});
    EXPECT_EQ(r->value(6, 0), CellValue{std::string("7")});
    EXPECT_EQ(r->value(6, 2), CellValue{std::string("7")});
    EXPECT_EQ(r->value(6, 5), CellValue{false});
    EXPECT_EQ(r->kind(6, 4), CellKind::Empty);
    EXPECT_EQ(r->value(2, 4), CellValue{10.5});
    EXPECT_EQ(r->value(4, 4), CellValue{true});
    EXPECT_EQ(r->value(4, 0), CellValue{std::string("")});  // empty keys pair with each other
    EXPECT_EQ(r->value(4, 5), CellValue{2.5});
    EXPECT_EQ(r->value(5, 5), CellValue{std::int64_t{6}});
    EXPECT_EQ(r->value(0, 5), CellValue{std::int64_t{1}});
}

TEST(ComparisonRun, TwoTimesThreeRepeatedKeysGiveSixRowsInPairOrder) {
    const SheetTable t1 = make_table({"K", "A"}, {{text("k"), text("L0")}, {text("x"), text("L1")}, {text("K"), text("L2")}});
    const SheetTable t2 = make_table({"K", "B"}, {{text("k "), text("R0")}, {text("k"), text("R1")}, {text("y"), text("R2")},
                                                  {text("k"), text("R3")}});
    const auto r = build_result(t1, "K", t2, "K", settings_for("joined", "equal", "outer"));
    const char* expected[][2] = {{"L0", "R0"}, {"L0", "R1"}, {"L0", "R3"}, {"L2", "R0"}, {"L2", "R1"}, {"L2", "R3"}};
    ASSERT_EQ(r->row_count(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(r->text(i, 3), expected[i][0]);
        EXPECT_EQ(r->text(i, 4), expected[i][1]);
        EXPECT_EQ(r->text(i, 0), "k");
    }
}

// A result knows the longest text it shows without looking at each cell;
// a text too long for a cell, from either file, must still be found and
// refused before anything is written.
TEST(ComparisonRun, AResultsTooLongTextIsRefusedWhereverItComesFrom) {
    const std::string too_long(32'768, 'x');
    const struct {
        const char* what;
        bool in_file1;
        std::size_t column;
        const char* output;
        const char* where;
    } cases[] = {
        {"file 1's name", true, 1, "joined", "colonna \"Nome\""},
        {"file 2's quantity, in a row of file 2 alone", false, 1, "joined", "colonna \"Qta\""},
        {"file 1's key column", true, 0, "matched_file1", "cella A2"},
    };
    const fs::path dir = fs::temp_directory_path() / ("brelvo_long_text_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SheetTable t1 = file1(), t2 = file2();
        (c.in_file1 ? t1 : t2).set_text(c.in_file1 ? 0 : 1, c.column, c.column == 0 ? "A1" + too_long : too_long);
        if (c.column == 0) t2.set_text(0, 0, "A1" + too_long);  // the key pairs with file 2's
        const auto result = build_result(t1, "Codice", t2, "Codice", settings_for(c.output, "all", "outer"));
        ASSERT_TRUE(result->longest_text().has_value());
        EXPECT_GE(*result->longest_text(), too_long.size());
        const std::string message = testing::failure_of([&] { write_table((dir / "out.xlsx").string(), *result); });
        EXPECT_NE(message.find(c.where), std::string::npos) << message;
        EXPECT_FALSE(fs::exists(dir / "out.xlsx"));
    }
    // Short texts alone give a short bound: the writer skips the look.
    const SheetTable t1 = file1(), t2 = file2();
    const auto result = build_result(t1, "Codice", t2, "Codice", settings_for("joined", "all", "outer"));
    EXPECT_EQ(result->longest_text(), std::optional<std::size_t>(std::string_view("right_only").size()));
    fs::remove_all(dir);
}

TEST(ComparisonRun, AJoinTooBigForAWorksheetIsRefusedBeforeBuilding) {
    // 1025 x 1023 pairs of the empty key fill a worksheet exactly; one more row on the right does not fit.
    const SheetTable left = testing::column_table(std::vector<CellValue>(1025, Empty{}));
    const SheetTable fits = testing::column_table(std::vector<CellValue>(1023, Empty{}));
    const SheetTable too_big = testing::column_table(std::vector<CellValue>(1024, Empty{}));
    EXPECT_EQ(build_result(left, "K", fits, "K", settings_for("joined", "equal", "inner"))->row_count(), kWorksheetMaxDataRows);
    try {
        build_result(left, "K", too_big, "K", settings_for("joined", "equal", "left"));
        ADD_FAILURE() << "an oversized join was built";
    } catch (const Failure& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Il risultato avrebbe 1049600 righe, più delle 1048575 che un foglio", 0), 0u)
            << e.what();
    }
    // under inequality the pairs are dropped, so the same tables give no rows and no refusal
    EXPECT_EQ(build_result(left, "K", too_big, "K", settings_for("joined", "different", "outer"))->row_count(), 0u);
    // without a filter the pairs stay, with either side leading
    for (const char* join : {"left", "right"})
        EXPECT_THROW(build_result(left, "K", too_big, "K", settings_for("joined", "all", join)), Failure) << join;
}

// The two values to compare stand side by side: each column of file 1 whose
// label file 2 also has is followed by its twin, wherever file 2 holds it.
TEST(ComparisonRun, JoinedColumnsPutEachSharedLabelBesideItsTwin) {
    const SheetTable t1 = make_table({"Codice", "Descrizione", "Prezzo", "Note"},
                                     {{text("A"), text("d1"), std::int64_t{10}, text("n1")}});
    const SheetTable t2 = make_table({"Prezzo", "Codice", "Giacenza", "Descrizione"},
                                     {{std::int64_t{12}, text("a"), std::int64_t{5}, text("d2")}});
    const auto r = build_result(t1, "Codice", t2, "Codice", settings_for("joined", "all", "outer"));
    EXPECT_EQ(labels_of(*r), (std::vector<std::string>{"brelvo_processed_key", "Codice_file1", "Codice_file2",
                                                        "Descrizione_file1", "Descrizione_file2", "Prezzo_file1",
                                                        "Prezzo_file2", "Note", "Giacenza", "_merge"}));
    ASSERT_EQ(r->row_count(), 1u);
    const std::vector<CellValue> row{text("a"),          text("A"), text("a"), text("d1"), text("d2"),
                                     std::int64_t{10}, std::int64_t{12}, text("n1"), std::int64_t{5}, text("both")};
    for (std::size_t c = 0; c < row.size(); ++c) EXPECT_EQ(r->value(0, c), row[c]) << r->column_label(c);

    // A label repeated in file 1 takes its twin once; the repeat keeps its own cells.
    const SheetTable twice = make_table({"K", "P", "P"}, {{text("a"), text("p1"), text("p2")}});
    const SheetTable once = make_table({"K", "P"}, {{text("a"), text("q")}});
    const auto d = build_result(twice, "K", once, "K", settings_for("joined", "equal", "inner"));
    EXPECT_EQ(labels_of(*d), (std::vector<std::string>{"brelvo_processed_key", "K_file1", "K_file2", "P_file1",
                                                        "P_file2", "P_file1 (2)", "_merge"}));
    EXPECT_EQ(d->text(0, 3), "p1");
    EXPECT_EQ(d->text(0, 4), "q");
    EXPECT_EQ(d->text(0, 5), "p2");
}

TEST(ComparisonRun, LabelsStayUnique) {
    const SheetTable t1 = make_table({"Codice", "Codice_file1", "brelvo_processed_key", "_merge"},
                                     {{text("a"), text("b"), text("c"), text("d")}});
    const SheetTable t2 = make_table({"Codice", "_merge", "Codice_file2 (2)"}, {{text("a"), text("e"), text("f")}});
    const auto joined = build_result(t1, "Codice", t2, "Codice", settings_for("joined", "equal", "left"));
    EXPECT_EQ(labels_of(*joined),
              (std::vector<std::string>{"brelvo_processed_key", "Codice_file1", "Codice_file2", "Codice_file1 (2)",
                                        "brelvo_processed_key (2)", "_merge_file1", "_merge_file2", "Codice_file2 (2)",
                                        "_merge"}));
    EXPECT_EQ(joined->text(0, 3), "b");  // the renamed column keeps its own cells
    EXPECT_EQ(joined->text(0, 4), "c");
    EXPECT_EQ(joined->text(0, 0), "a");
    const auto matched = build_result(t1, "Codice", t2, "Codice", settings_for("matched_file1", "equal", "left"));
    EXPECT_EQ(labels_of(*matched), (std::vector<std::string>{"Codice", "Codice_file1", "brelvo_processed_key (2)", "_merge",
                                                             "brelvo_processed_key"}));
}

TEST(ComparisonRun, LabelRenamingAvoidsEveryExistingLabel) {
    std::vector<std::string> labels = {"A", "A", "A (2)", "K", "A"};
    make_labels_unique(labels, {3});
    EXPECT_EQ(labels, (std::vector<std::string>{"A", "A (3)", "A (2)", "K", "A (4)"}));
    std::vector<std::string> reserved = {"K", "x", "K"};
    make_labels_unique(reserved, {2});
    EXPECT_EQ(reserved, (std::vector<std::string>{"K (2)", "x", "K"}));
}

TEST(ComparisonRun, FileOneRuleFailureStopsBeforeFileTwo) {
    const SheetTable t = testing::column_table({});
    RunSettings s;
    s.file1.regex_enabled = true;
    s.file2.regex_enabled = true;
    s.file2.regex_pattern = "(";
    try {
        build_result(t, "K", t, "K", s);
        ADD_FAILURE();
    } catch (const RuleError& e) {
        EXPECT_EQ(e.what(), regex_without_pattern_message(1));
    }
    s.file1.regex_pattern = "x";
    try {
        build_result(t, "K", t, "K", s);
        ADD_FAILURE();
    } catch (const RuleError& e) {
        EXPECT_STREQ(e.what(), "Regex File 2 non valida: missing closing parenthesis at offset 1");
    }
}

TEST(ComparisonRun, CaseRulesOfEachFileDecideTheMatch) {
    // file 1 upper case, file 2 no case option, ignore case on: "abc" and "ABC" no longer meet
    const SheetTable t1 = testing::column_table({text("abc")});
    const SheetTable t2 = testing::column_table({text("ABC")});
    RunSettings s;
    s.file1.uppercase = true;
    EXPECT_EQ(build_result(t1, "K", t2, "K", s)->row_count(), 0u);
    s.file1.uppercase = false;
    EXPECT_EQ(build_result(t1, "K", t2, "K", s)->row_count(), 1u);
}

TEST(ComparisonRun, ParsesTheStoredChoicesAndLabelsTheCondition) {
    EXPECT_STREQ(condition_label(CompareMode::Equal), "uguaglianza");
    EXPECT_STREQ(condition_label(CompareMode::Different), "disuguaglianza");
    EXPECT_STREQ(condition_label(CompareMode::All), "nessun filtro");
    EXPECT_EQ(parse_compare_mode("all"), CompareMode::All);
    EXPECT_THROW(parse_compare_mode("tutte"), Failure);
    EXPECT_THROW(parse_output_mode("joined "), Failure);
    EXPECT_THROW(parse_join_mode("full"), Failure);
    EXPECT_THROW(parse_compare_mode("Equal"), Failure);
}

}  // namespace
}  // namespace brelvo

namespace brelvo {
namespace {

// Each file's cells keep their own formats in a join, though the two files
// number their formats each in its own way; the key and `_merge` have none.
TEST(ComparisonRun, JoinedCellsKeepTheFormatsOfTheirOwnFile) {
    SheetTable t1, t2;
    const FormatId date1 = t1.formats().add({"dd/mm/yyyy", 0, true});
    const FormatId euro1 = t1.formats().add({"#,##0.00 [$€-410]", 0, false});
    const FormatId percent2 = t2.formats().add({"0.0%", 0, false});
    const FormatId euro2 = t2.formats().add({"#,##0.00 [$€-410]", 0, false});
    for (const char* label : {"Codice", "Prezzo", "Data"}) t1.add_column(label);
    for (const char* label : {"Codice", "Prezzo", "Sconto"}) t2.add_column(label);
    t1.append_row();
    t1.set_text(0, 0, "A");
    t1.set_decimal(0, 1, 9.5, euro1);
    t1.set_datetime(0, 2, DateTime{45366}, date1);
    t2.append_row();
    t2.set_text(0, 0, "A");
    t2.set_decimal(0, 1, 9.0, euro2);
    t2.set_decimal(0, 2, 0.1, percent2);
    const auto result = build_result(t1, "Codice", t2, "Codice", settings_for("joined", "equal", "left"));
    ASSERT_EQ(result->column_count(), 8u);  // key, Codice x2, Prezzo x2, Data, Sconto, _merge
    const auto code = [&](std::size_t col) -> std::string {
        const FormatId id = result->number_format(0, col);
        return id == kNoFormat ? "" : result->number_formats().get(id).code;
    };
    std::vector<std::pair<std::string, std::string>> got;
    for (std::size_t c = 0; c < result->column_count(); ++c)
        got.emplace_back(std::string(result->column_label(c)), code(c));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"brelvo_processed_key", ""}, {"Codice_file1", ""}, {"Codice_file2", ""},
        {"Prezzo_file1", "#,##0.00 [$€-410]"}, {"Prezzo_file2", "#,##0.00 [$€-410]"}, {"Data", "dd/mm/yyyy"},
        {"Sconto", "0.0%"}, {"_merge", ""}};
    EXPECT_EQ(got, expected);
    // The same format from both files is one format of the result.
    EXPECT_EQ(result->number_format(0, 3), result->number_format(0, 4));
    EXPECT_EQ(result->number_formats().size(), 3u);
}

}  // namespace
}  // namespace brelvo
