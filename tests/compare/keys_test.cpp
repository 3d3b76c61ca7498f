#include "compare/keys.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "compare/white_space.hpp"
#include "support/test_tables.hpp"
#include "workbook/cells/cell_text.hpp"
#include "workbook/failure.hpp"

namespace brelvo {
namespace {

using testing::column_table;
using testing::text;

// Option letters: s strip, w remove all white space, l lower, u upper,
// i case_insensitive, r regex (pattern and replacement from the case).
struct Case {
    const char* options;
    CellValue input;
    const char* expected;
    const char* pattern = "";
    const char* repl = "";
};

KeyOptions options_of(const Case& c, bool& case_insensitive) {
    const std::string o = c.options;
    KeyOptions k;
    k.strip_spaces = o.find('s') != std::string::npos;
    k.remove_internal_spaces = o.find('w') != std::string::npos;
    k.lowercase = o.find('l') != std::string::npos;
    k.uppercase = o.find('u') != std::string::npos;
    k.regex_enabled = o.find('r') != std::string::npos;
    k.regex_pattern = c.pattern;
    k.regex_repl = c.repl;
    case_insensitive = o.find('i') != std::string::npos;
    return k;
}

std::string key_of(const Case& c) {
    bool ci = false;
    const KeyOptions k = options_of(c, ci);
    const KeyColumn keys = _transform_series(column_table({c.input}), 0, 1, k, ci);
    EXPECT_EQ(keys.size(), 1u);
    return std::string(keys[0]);
}

TEST(KeyDerivation, EachRuleAloneAndTheRulesThatInteract) {
    const Case cases[] = {
        // the initial options (strip + ignore case), alone and with space removal
        {"si", text(" AB 12 "), "ab 12"},
        {"swi", text(" AB 12 "), "ab12"},
        {"", text(" AB 12 "), " AB 12 "},
        {"s", text(" AB 12 "), "AB 12"},
        {"w", text("\tA B\r\n"), "AB"},  // removal also takes the ends
        // Unicode white space: no-break, figure, narrow no-break, ideographic,
        // line separator, NEL; internal ones survive a trim
        {"s", text("\u00A0\u2007AB\u202F\u3000"), "AB"},
        {"s", text("A\u00A0B"), "A\u00A0B"},
        {"w", text("A\u00A0B\u2028C\u0085D\u3000E"), "ABCDE"},
        {"s", text("\u200BA"), "\u200BA"},  // zero-width space is not white space
        // case, ICU's full mapping
        {"l", text("ÀBÇ"), "àbç"},
        {"u", text("straße"), "STRASSE"},
        {"lu", text("aBc"), "ABC"},
        {"lu", text("straße"), "STRASSE"},
        {"iu", text("abc"), "ABC"},   // explicit upper wins over ignore case
        {"il", text("ABC"), "abc"},
        {"i", text("ÉCOLE"), "école"},
        {"", text("ÉCOLE"), "ÉCOLE"},
        {"l", text("İ"), "i\u0307"},  // root locale: dotted capital I keeps its dot as a combining mark
        {"u", text("ı"), "I"},
        // the regular expression runs after the case steps
        {"sir", text("IT-042 b"), "042", "[^0-9]", ""},  // the panel's example
        {"ir", text("AbC"), "abc", "[A-Z]", "#"},
        {"r", text("AbC"), "#b#", "[A-Z]", "#"},
        {"ur", text("ab1"), "##1", "(?i)[a-z]", "#"},
        {"r", text("École"), "_cole", "(?i)é", "_"},
        {"ir", text("AB-12"), "12/ab", "([a-z]+)-(\\d+)", "$2/$1"},
        {"r", text("a1b22"), "a<1>b<22>", "(?<n>\\d+)", "<${n}>"},
        {"r", text("x"), "$0", "x", "$$0"},
        {"r", text("a"), "\\n", "a", "\\n"},  // backslash is literal in the replacement
        {"r", text("ab"), "b", "(x)?a", "$1"},     // an unset group gives ""
        {"r", text("abc"), "-a-b-c-", "x*", "-"},  // empty matches, left to right
        {"r", text("a\u00A0b"), "a_b", "\\s", "_"},  // \s is Unicode-aware
        {"r", text("١٢3"), "###", "\\d", "#"},      // so is \d (Arabic-Indic digits)
        // empty cells stay "" unless the pattern matches the empty text
        {"swi", Empty{}, ""},
        {"sir", Empty{}, "", "[^0-9]", ""},
        {"r", Empty{}, "VUOTO", "^$", "VUOTO"},
        // other cell types go through their text form first
        {"si", std::int64_t{42}, "42"},
        {"si", 42.5, "42.5"},
        {"si", true, "true"},
        {"s", true, "TRUE"},
        {"sir", from_civil(2024, 3, 1), "20240301000000", "\\D", ""},
        // bytes that are not UTF-8 are kept and never crash the engine
        {"swi", text("A\xff B"), "a\xff" "b"},
        {"ur", text("a\xff" "1"), "\xff" "1", "[A-Z]", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(key_of(c), c.expected) << "options '" << c.options << "' pattern '" << c.pattern << "' input '"
                                          << cell_text(c.input) << "'";
    }
}

TEST(KeyDerivation, KeysKeepRowOrderAndLength) {
    const SheetTable t = column_table({text(" B "), Empty{}, text("a"), std::int64_t{3}});
    const KeyColumn keys = _transform_series(t, 0, 1, KeyOptions{}, true);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0], "b");
    EXPECT_EQ(keys[1], "");
    EXPECT_EQ(keys[2], "a");
    EXPECT_EQ(keys[3], "3");
}

struct FailureCase {
    int file_num;
    const char* pattern;
    const char* repl;
    std::vector<CellValue> rows;
    const char* message;
};

TEST(KeyDerivation, RegexFailuresCarryTheirMessages) {
    const FailureCase cases[] = {
        {1, "", "", {}, "Regex File 1 abilitata ma pattern non valorizzato."},
        {2, "", "", {text("a")}, "Regex File 2 abilitata ma pattern non valorizzato."},
        {1, "(ab", "", {}, "Regex File 1 non valida: missing closing parenthesis at offset 3"},
        {2, "é[", "", {text("a")}, "Regex File 2 non valida: missing terminating ] for character class at offset 2"},
        // a replacement the engine rejects: its own message, no prefix
        {1, "a", "$5", {text("b"), text("a")}, "unknown substring"},
    };
    for (const auto& c : cases) {
        KeyOptions o;
        o.regex_enabled = true;
        o.regex_pattern = c.pattern;
        o.regex_repl = c.repl;
        try {
            _transform_series(column_table(c.rows), 0, c.file_num, o, true);
            ADD_FAILURE() << "no failure for pattern '" << c.pattern << "'";
        } catch (const RuleError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(KeyDerivation, AReplacementErrorNeedsAMatchToSurface) {
    KeyOptions o;
    o.regex_enabled = true;
    o.regex_pattern = "a";
    o.regex_repl = "$5";
    const KeyColumn keys = _transform_series(column_table({text("b")}), 0, 1, o, true);
    EXPECT_EQ(keys[0], "b");
}

TEST(KeyDerivation, RunawayBacktrackingFailsFast) {
    std::vector<CellValue> rows(2000, text("ok"));
    rows.emplace_back(std::in_place_type<std::string>, std::string(5000, 'a') + "b");
    rows.emplace_back(std::in_place_type<std::string>, std::string(40, 'a') + "b");
    KeyOptions o;
    o.regex_enabled = true;
    o.regex_pattern = "(a+)+$";
    const SheetTable t = column_table(rows);
    const auto start = std::chrono::steady_clock::now();
    try {
        _transform_series(t, 0, 1, o, false);
        ADD_FAILURE() << "runaway pattern did not fail";
    } catch (const RuleError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Regex File 1: il pattern richiede troppi tentativi sul valore della riga 2001", 0), 0u)
            << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(KeyDerivation, DeriveKeysFindsTheColumnByExactLabel) {
    const SheetTable t = testing::make_table({"Codice", "codice"}, {{text("X"), text("y")}});
    EXPECT_EQ(derive_keys(t, "codice", 2, KeyOptions{}, false)[0], "y");
    try {
        derive_keys(t, "Codice ", 2, KeyOptions{}, false);
        ADD_FAILURE();
    } catch (const ValidationError& e) {
        EXPECT_STREQ(e.what(), "La colonna scelta per il File 2 non esiste nel foglio selezionato.");
    }
    EXPECT_EQ(derive_keys(t, {"codice", "Codice"}, 2, KeyOptions{}, false)[0], "y | X");
    const struct {
        KeyLabels labels;
        const char* message;
    } missing[] = {
        {{"Nope", "Codice"}, "La colonna scelta per il File 1 non esiste nel foglio selezionato."},
        {{"Codice", "Nope"}, "La seconda colonna chiave scelta per il File 1 non esiste nel foglio selezionato."},
        {{"Codice", "codice", "CODICE"}, "La terza colonna chiave scelta per il File 1 non esiste nel foglio selezionato."},
    };
    for (const auto& m : missing) {
        try {
            derive_keys(t, m.labels, 1, KeyOptions{}, false);
            ADD_FAILURE() << m.message;
        } catch (const ValidationError& e) {
            EXPECT_STREQ(e.what(), m.message);
        }
    }
}

// Keys of several columns: each part goes through the whole chain on its
// own, so anchors, trimming and space removal work on each cell, and the
// parts are joined by " | " only afterwards.
TEST(KeyDerivation, EachPartOfAKeyOfSeveralColumnsFollowsTheRules) {
    const struct {
        const char* options;
        std::vector<CellValue> cells;
        const char* expected;
        const char* pattern = "";
        const char* repl = "";
    } cases[] = {
        {"si", {text(" ACME "), text(" IT-01 ")}, "acme | it-01"},
        {"s", {text(" a "), text(" b ")}, "a | b"},        // trimmed per cell, the separator kept
        {"", {text(" a "), text(" b ")}, " a  |  b "},
        {"w", {text("A B"), text("c\u00A0d")}, "AB | cd"},  // space removal spares the separator
        {"u", {text("straße"), text("x")}, "STRASSE | X"},
        {"i", {text("ÀB"), text("Cd")}, "àb | cd"},
        {"r", {text("007"), text("0012")}, "7 | 12", "^0+", ""},  // an anchor holds in every part
        {"r", {text("a"), text("b")}, "a! | b!", "$", "!"},
        {"ir", {text("AB"), text("x")}, "ab | x", "\\|", "/"},  // the pattern never sees the separator
        {"si", {Empty{}, Empty{}}, " | "},
        {"si", {Empty{}, text("X")}, " | x"},
        {"si", {std::int64_t{42}, 2.5}, "42 | 2.5"},
        {"s", {true, from_civil(2024, 3, 1)}, "TRUE | 2024-03-01 00:00:00"},
        {"si", {text("F1"), text(" 001 "), text("XL")}, "f1 | 001 | xl"},
        {"sir", {text("IT-042 b"), text("A-7"), text("x")}, "042 | 7 | ", "[^0-9]", ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> labels;
        std::vector<std::size_t> cols;
        for (std::size_t i = 0; i < c.cells.size(); ++i) {
            labels.push_back("C" + std::to_string(i));
            cols.push_back(i);
        }
        const SheetTable t = testing::make_table(labels, {c.cells});
        Case options{c.options, Empty{}, "", c.pattern, c.repl};
        bool ci = false;
        const KeyOptions o = options_of(options, ci);
        const KeyColumn keys = _transform_series(t, cols, 1, o, ci);
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys.part_count(), c.cells.size());
        EXPECT_EQ(keys[0], c.expected) << "options '" << c.options << "' pattern '" << c.pattern << "'";
    }
}

TEST(KeyDerivation, PartsThatHoldTheSeparatorAreNotConfused) {
    // Every key below is shown as "a | b | c" (or "a | | b") but the parts differ.
    const std::vector<std::vector<std::string>> parts = {
        {"a | b", "c"}, {"a", "b | c"}, {"a | b", "c"}, {"a |", "| b"}, {"a", "| | b"}, {"a | |", "b"}, {"x", "y"},
    };
    std::vector<std::vector<CellValue>> rows;
    for (const auto& p : parts) rows.push_back({p[0], p[1]});
    const SheetTable t = testing::make_table({"A", "B"}, rows);
    const KeyColumn keys = _transform_series(t, {0, 1}, 1, KeyOptions{}, false);
    EXPECT_EQ(keys[0], "a | b | c");
    EXPECT_EQ(keys[1], "a | b | c");
    EXPECT_EQ(keys[3], "a | | | b");
    for (std::size_t i = 0; i < parts.size(); ++i) {
        for (std::size_t j = 0; j < parts.size(); ++j) {
            EXPECT_EQ(keys.same_key(i, keys, j), parts[i] == parts[j]) << i << " vs " << j;
        }
    }
    // Looking a key up by its text finds only one whose text tells its parts apart.
    EXPECT_TRUE(keys.is_shown_as(6, "x | y"));
    EXPECT_FALSE(keys.is_shown_as(0, "a | b | c"));
}

TEST(KeyDerivation, AKeyOfSeveralColumnsCostsOnlyItsText) {
    // Parts without a separator of their own: the key column holds the joined
    // texts and nothing per row beside them, as a key of one column would.
    std::vector<std::vector<CellValue>> rows;
    std::vector<CellValue> joined;
    for (int i = 0; i < 500; ++i) {
        const std::string a = "F" + std::to_string(i % 7), b = "IT-" + std::to_string(i);
        rows.push_back({a, b});
        joined.emplace_back(a + " | " + b);
    }
    const KeyColumn two = _transform_series(testing::make_table({"A", "B"}, rows), {0, 1}, 1, KeyOptions{}, false);
    const KeyColumn one = _transform_series(column_table(joined), 0, 1, KeyOptions{}, false);
    EXPECT_EQ(two.memory_bytes(), one.memory_bytes());
}

TEST(KeyDerivation, AKeyOfOneColumnIsTheSameWhicheverWayItIsAskedFor) {
    const SheetTable t = testing::make_table({"A"}, {{text(" x | y ")}, {Empty{}}});
    const KeyColumn by_index = _transform_series(t, 0, 1, KeyOptions{}, true);
    const KeyColumn by_list = _transform_series(t, std::vector<std::size_t>{0}, 1, KeyOptions{}, true);
    const KeyColumn by_label = derive_keys(t, KeyLabels{"A"}, 1, KeyOptions{}, true);
    for (const KeyColumn* k : {&by_list, &by_label}) {
        EXPECT_EQ(k->part_count(), 1u);
        ASSERT_EQ(k->size(), 2u);
        EXPECT_EQ((*k)[0], "x | y");
        EXPECT_TRUE(k->same_key(0, by_index, 0));
        EXPECT_EQ(k->memory_bytes(), by_index.memory_bytes());
    }
}

TEST(NormalizeValue, OneFixedTextPerValue) {
    EXPECT_EQ(_normalize_value(Empty{}), "");
    EXPECT_EQ(_normalize_value(text(" Ab ")), " Ab ");
    EXPECT_EQ(_normalize_value(std::int64_t{42}), "42");
    EXPECT_EQ(_normalize_value(std::int64_t{-7}), "-7");
    EXPECT_EQ(_normalize_value(std::int64_t{12345678901234}), "12345678901234");
    EXPECT_EQ(_normalize_value(42.5), "42.5");
    EXPECT_EQ(_normalize_value(0.1), "0.1");
    EXPECT_EQ(_normalize_value(from_civil(2021, 1, 1, 8, 30)), "2021-01-01 08:30:00");
    EXPECT_EQ(_normalize_value(true), "TRUE");
    EXPECT_EQ(_normalize_value(false), "FALSE");
    // the table form agrees with the value form
    const SheetTable t = column_table({std::int64_t{7}, 0.25, from_civil(2000, 2, 29), false});
    for (std::size_t r = 0; r < t.row_count(); ++r) {
        std::string s;
        _normalize_cell(t, r, 0, s);
        EXPECT_EQ(s, _normalize_value(t.value(r, 0)));
    }
}

}  // namespace
}  // namespace brelvo

namespace brelvo {
namespace {

// Random keys built from awkward pieces (Unicode spaces, letters whose case
// mapping changes length, bytes that are not UTF-8) under every combination
// of the space and case rules: the rules never crash, no white space is left
// where it was removed or trimmed, and applying the chain to its own output
// changes nothing.
TEST(KeyDerivation, RulesHoldOnRandomAwkwardKeys) {
    const char* pieces[] = {"a", "Z", " ", "\t", "\u00A0", "\u3000", "\u2028", "ß", "İ", "ı", "Σ", "ǅ", "ﬃ",
                            "\xff", "\xc3", "\xe2\x82", "7", "-", "\U0001F600"};
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    std::vector<CellValue> values;
    for (int i = 0; i < 400; ++i) {
        std::string s;
        for (std::uint32_t k = next() % 8; k > 0; --k) s += pieces[next() % std::size(pieces)];
        values.emplace_back(std::move(s));
    }
    const SheetTable t = column_table(values);
    for (int combo = 0; combo < 32; ++combo) {
        KeyOptions o;
        o.strip_spaces = combo & 1;
        o.remove_internal_spaces = combo & 2;
        o.lowercase = combo & 4;
        o.uppercase = combo & 8;
        const bool ci = combo & 16;
        const KeyColumn keys = _transform_series(t, 0, 1, o, ci);
        std::vector<CellValue> once;
        for (std::size_t r = 0; r < keys.size(); ++r) once.emplace_back(std::string(keys[r]));
        const KeyColumn twice = _transform_series(column_table(once), 0, 1, o, ci);
        for (std::size_t r = 0; r < keys.size(); ++r) {
            const std::string key(keys[r]);
            EXPECT_EQ(twice[r], key) << "combo " << combo << " row " << r;
            if (o.remove_internal_spaces) {
                std::string copy = key;
                remove_white_space(copy);
                EXPECT_EQ(copy, key) << "combo " << combo;
            }
            if (o.strip_spaces) {
                EXPECT_EQ(trim_white_space(key), key) << "combo " << combo;
            }
        }
    }
}

}  // namespace
}  // namespace brelvo
