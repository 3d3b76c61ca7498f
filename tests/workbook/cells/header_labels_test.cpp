#include "workbook/cells/header_labels.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <set>

#include "workbook/address_sanitizer.hpp"
#include "workbook/cells/cell_text.hpp"

namespace brelvo {
namespace {

TEST(ColumnLetters, FollowExcelNaming) {
    const std::pair<std::size_t, const char*> cases[] = {
        {0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {52, "BA"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
    for (const auto& [col, letters] : cases) EXPECT_EQ(column_letters(col), letters) << col;
}

TEST(HeaderLabels, TextKeptExactlyOtherKindsAsTheirTextForm) {
    const std::vector<CellValue> header = {std::string("  Codice "), std::int64_t{42}, 2.5,
                                           from_civil(2024, 1, 31), true, std::string("[exit] {x}")};
    EXPECT_EQ(header_labels(header),
              (std::vector<std::string>{"  Codice ", "42", "2.5", "2024-01-31 00:00:00", "TRUE", "[exit] {x}"}));
}

TEST(HeaderLabels, EmptyHeadersNamedByColumnLetter) {
    const std::vector<CellValue> header = {Empty{}, std::string("Nome"), std::string(""), Empty{}};
    EXPECT_EQ(header_labels(header), (std::vector<std::string>{"Colonna A", "Nome", "Colonna C", "Colonna D"}));
}

TEST(HeaderLabels, RepeatsGetSmallestFreeSuffixLeftToRight) {
    // Labels are assigned left to right: the second "A" takes "A (2)" first,
    // so the literal "A (2)" that follows moves on to "A (2) (2)"; a literal
    // "Colonna H" makes the empty header of column H move on as well.
    const std::vector<CellValue> header = {std::string("A"), std::string("A"), std::string("A (2)"),
                                           std::string("A"), std::int64_t{1}, std::string("1"),
                                           std::string("Colonna H"), Empty{}};
    EXPECT_EQ(header_labels(header), (std::vector<std::string>{"A", "A (2)", "A (2) (2)", "A (3)", "1", "1 (2)",
                                                               "Colonna H", "Colonna H (2)"}));
}

TEST(HeaderLabels, EveryLabelIsUnique) {
    std::vector<CellValue> header(300, std::string("x"));
    for (std::size_t i = 0; i < 100; ++i) header[i] = std::string("x (" + std::to_string(i + 2) + ")");
    const auto labels = header_labels(header);
    std::set<std::string> unique(labels.begin(), labels.end());
    EXPECT_EQ(unique.size(), labels.size());
}

double cpu_ms_of(const std::vector<CellValue>& header, std::vector<std::string>& labels) {
    const std::clock_t start = std::clock();
    labels = header_labels(header);
    return 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// A header row of a whole sheet's width of equal cells (a writer that
// numbered nothing) is labelled as the rule says, in about the time of as
// many distinct labels: the next free suffix of a repeated label is not
// searched from 2 again for every repeat (which took seconds). A literal
// "1 (5)" early on is skipped by the repeats that reach it.
TEST(HeaderLabels, ThousandsOfEqualLabelsTakeLinearTime) {
    std::vector<CellValue> header(16384, std::string("1")), distinct;
    header[3] = std::string("1 (5)");
    for (std::size_t i = 0; i < header.size(); ++i) distinct.emplace_back("c" + std::to_string(i));
    std::vector<std::string> labels, distinct_labels;
    const double distinct_ms = cpu_ms_of(distinct, distinct_labels);
    const double equal_ms = cpu_ms_of(header, labels);
    ASSERT_EQ(labels.size(), header.size());
    EXPECT_EQ(labels[0], "1");
    EXPECT_EQ(labels[1], "1 (2)");
    EXPECT_EQ(labels[2], "1 (3)");
    EXPECT_EQ(labels[3], "1 (5)");
    EXPECT_EQ(labels[4], "1 (4)");
    for (std::size_t i = 5; i < labels.size(); ++i) ASSERT_EQ(labels[i], "1 (" + std::to_string(i + 1) + ")") << i;
    EXPECT_LT(equal_ms, 20 * distinct_ms + 5.0);
    if (!kAddressSanitizer) {  // the sanitizers' build runs several times slower
        EXPECT_LT(equal_ms, 50.0);
    }
}

}  // namespace
}  // namespace brelvo
