/*
 * Pins the exact text of the preview, which opens with a fixed heading and then gives each file a
 * heading naming its key column or columns, followed by up to ten keys, each on a line starting
 * with "  - ". The first test feeds hand-made key columns, so it checks only the layout. The
 * second feeds keys from _transform_series, showing the preview prints the keys after the rules
 * are applied. The third uses derive_keys with several labels, where the heading says "colonne"
 * and joins the quoted labels with " + ".
 */
#include "compare/preview.hpp"

#include <gtest/gtest.h>

#include "support/test_tables.hpp"

namespace brelvo {
namespace {

// Fills a key column straight from the given texts, with no rules applied, so empty, repeated and
// non-ASCII keys reach the preview exactly as written.
KeyColumn keys_of(std::initializer_list<const char*> keys) {
    KeyColumn k;
    for (const char* s : keys) k.push_back(s);
    return k;
}

TEST(PreviewText, ListsAtMostTenKeysPerFileUnderTheirHeadings) {
    const struct {
        KeyColumn keys1, keys2;
        const char* text;
    } cases[] = {
        {keys_of({"a", "b"}), keys_of({"x"}),
         "Anteprima valori elaborati:\n\nFile 1 / colonna 'Codice':\n  - a\n  - b\n\n"
         "File 2 / colonna 'ID [x] $y':\n  - x"},
        // repeated and empty keys are listed as they occur; only the first ten
        {keys_of({"k", "", "k", "1", "2", "3", "4", "5", "6", "7", "eleventh", "twelfth"}), keys_of({}),
         "Anteprima valori elaborati:\n\nFile 1 / colonna 'Codice':\n  - k\n  - \n  - k\n  - 1\n  - 2\n  - 3\n"
         "  - 4\n  - 5\n  - 6\n  - 7\n\nFile 2 / colonna 'ID [x] $y':"},
        {keys_of({}), keys_of({"{\\", "\xF0\x9F\x98\x80"}),
         "Anteprima valori elaborati:\n\nFile 1 / colonna 'Codice':\n\n"
         "File 2 / colonna 'ID [x] $y':\n  - {\\\n  - \xF0\x9F\x98\x80"},
    };
    // Labels with brackets and a dollar sign, a key with a backslash and one with a four-byte
    // UTF-8 character must all come out verbatim; a file with no keys keeps its heading, and the
    // text ends after the last key with no trailing newline.
    for (const auto& c : cases) EXPECT_EQ(build_preview_text("Codice", c.keys1, "ID [x] $y", c.keys2), c.text);
}

TEST(PreviewText, ShowsTheKeysTheRulesProduce) {
    const SheetTable t = testing::column_table({testing::text(" IT-042 b "), Empty{}, std::int64_t{7}});
    KeyOptions o;
    // Default options with ignore case trim and lower " IT-042 b " to "it-042 b"; the empty cell
    // gives "" and 7 gives "7".
    const KeyColumn plain = _transform_series(t, 0, 1, o, true);
    o.regex_enabled = true;
    o.regex_pattern = "[^0-9]";
    // [^0-9] with an empty replacement deletes every non-digit, so the same cell gives "042".
    const KeyColumn digits = _transform_series(t, 0, 2, o, true);
    EXPECT_EQ(build_preview_text("K", plain, "K", digits),
              "Anteprima valori elaborati:\n\nFile 1 / colonna 'K':\n  - it-042 b\n  - \n  - 7\n\n"
              "File 2 / colonna 'K':\n  - 042\n  - \n  - 7");
}

TEST(PreviewText, KeysOfSeveralColumnsAreHeadedByEveryColumn) {
    const SheetTable t1 = testing::make_table({"Fornitore", "Codice", "Taglia"},
                                              {{testing::text("ACME "), testing::text("IT-01"), testing::text("XL")}});
    const SheetTable t2 = testing::make_table({"Forn.", "Cod"}, {{testing::text("Beta"), Empty{}}});
    const KeyLabels three{"Fornitore", "Codice", "Taglia"};
    const KeyLabels two{"Forn.", "Cod"};
    // Each part is trimmed on its own ("ACME " becomes "acme"), and file 2's empty second cell
    // leaves an empty last part, so its key ends in "beta | ".
    EXPECT_EQ(build_preview_text(three, derive_keys(t1, three, 1, KeyOptions{}, true), two,
                                 derive_keys(t2, two, 2, KeyOptions{}, true)),
              "Anteprima valori elaborati:\n\nFile 1 / colonne 'Fornitore' + 'Codice' + 'Taglia':\n  - acme | it-01 | xl\n\n"
              "File 2 / colonne 'Forn.' + 'Cod':\n  - beta | ");
}

}  // namespace
}  // namespace brelvo
