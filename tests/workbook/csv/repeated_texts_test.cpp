// The texts a column repeats kept once: every cell still reads its own
// text, whether the column is looked up, let go, or holds more distinct
// texts than are remembered; and a column of categories costs its distinct
// texts, not its cells.

#include "workbook/csv/repeated_texts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workbook/csv/delimited_text_reader.hpp"
#include "workbook/csv/text_source.hpp"

namespace brelvo {
namespace {

// "C12": built by appending, as "C" + std::to_string(12) makes g++ 12 warn
// wrongly (-Wrestrict).
std::string numbered(const char* prefix, std::size_t n) {
    std::string text(prefix);
    text += std::to_string(n);
    return text;
}

// Adds `texts` through one column's lookup; every id must give back its text.
void expect_ids_give_back(const std::vector<std::string>& texts, RepeatedTexts& column, StringPool& pool) {
    std::vector<StringPool::Id> ids;
    for (const std::string& t : texts) ids.push_back(column.id(t, pool));
    for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(pool.get(ids[i]), texts[i]) << "text " << i;
}

TEST(RepeatedTexts, EveryTextReadsBackWhateverTheColumnDoes) {
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        bool still_looked_up;
    };
    std::vector<Case> cases;
    {
        Case c{"a few categories", {}, true};
        const char* names[] = {"Edilizia", "Utensili", "Idraulica", "VERO", "FALSO", "a", "ab"};
        for (int i = 0; i < 20000; ++i) c.texts.push_back(names[i % 7]);
        cases.push_back(c);
    }
    {
        Case c{"unique codes", {}, false};
        for (std::size_t i = 0; i < 20000; ++i) c.texts.push_back(numbered("IT-", 1000000 + i));
        cases.push_back(c);
    }
    {
        // More distinct texts than are remembered, each met many times:
        // the ones past the limit are stored anew, the others still shared.
        Case c{"many distinct, repeated", {}, true};
        for (int i = 0; i < 8000; ++i) c.texts.push_back(std::to_string(i % 1000));
        for (int round = 0; round < 40; ++round)
            for (int v = 0; v < 6000; ++v) c.texts.push_back(std::to_string(v * 37 % 6000));
        cases.push_back(c);
    }
    {
        // Repeats at first, then every text new: the column is let go.
        Case c{"stops repeating", {}, false};
        for (int i = 0; i < 10000; ++i) c.texts.push_back(i % 2 ? "VERO" : "FALSO");
        for (std::size_t i = 0; i < 200000; ++i) c.texts.push_back(numbered("n", i));
        cases.push_back(c);
    }
    {
        // Texts that differ only past their first and last eight bytes, or
        // only in length, or are one byte long: never taken for each other.
        Case c{"near twins", {}, true};
        for (int i = 0; i < 30000; ++i) {
            std::string twin = "AAAAAAAA";
            twin.append(1 + i % 3, static_cast<char>('a' + i % 5));
            twin += "BBBBBBBB";
            c.texts.push_back(twin);
            c.texts.push_back(std::string(1, static_cast<char>('0' + i % 10)));
            c.texts.push_back(std::string(static_cast<std::size_t>(i % 4 + 1), 'z'));
        }
        cases.push_back(c);
    }
    {
        // Longer than ever looked up: stored as they come, still repeated.
        Case c{"long texts", {}, true};
        for (int i = 0; i < 5000; ++i) c.texts.push_back(std::string(RepeatedTexts::kMaxLookedUpBytes + 1 + i % 2, 'x'));
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StringPool pool;
        RepeatedTexts column;
        expect_ids_give_back(c.texts, column, pool);
        EXPECT_EQ(column.looking_up(), c.still_looked_up);
    }
}

TEST(RepeatedTexts, AColumnOfCategoriesCostsItsDistinctTexts) {
    StringPool pool;
    RepeatedTexts column;
    for (int i = 0; i < 100000; ++i) column.id(i % 3 == 0 ? "Ferramenta" : i % 3 == 1 ? "Edilizia" : "Giardinaggio", pool);
    EXPECT_EQ(pool.size(), 3u);
    EXPECT_EQ(pool.byte_size(), std::string("FerramentaEdiliziaGiardinaggio").size());
}

// Through the reader: repeated values are shared in the table's pool, each
// cell keeps its own text, and a column's repeats do not leak into another
// column (the same text in two columns is two cells of their own).
TEST(RepeatedTexts, TheReaderSharesEachColumnsRepeats) {
    std::string text = "Codice;Categoria;Attivo\r\n";
    for (std::size_t i = 0; i < 30000; ++i) {
        text += numbered("C", i);
        text += i % 2 ? ";VERO;" : ";Edilizia;";
        text += i % 3 ? "VERO\r\n" : "\r\n";
    }
    MemoryTextSource source(text);
    const SheetTable table = read_delimited_text(source, "Dati");
    ASSERT_EQ(table.row_count(), 30000u);
    for (std::size_t r = 0; r < table.row_count(); ++r) {
        ASSERT_EQ(table.text(r, 0), numbered("C", r));
        ASSERT_EQ(table.text(r, 1), r % 2 ? "VERO" : "Edilizia");
        if (r % 3)
            ASSERT_EQ(table.text(r, 2), "VERO");
        else
            ASSERT_EQ(table.kind(r, 2), CellKind::Empty);
    }
    // The codes, then "Edilizia" and "VERO" in column 1 and "VERO" in column 2.
    EXPECT_EQ(table.strings().size(), 30000u + 3u);
}

}  // namespace
}  // namespace brelvo
