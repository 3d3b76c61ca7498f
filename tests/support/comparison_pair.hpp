#pragma once
// The pair of small tables the comparison is tested on, headless and through
// the window alike, with the keys the initial options (trim, ignore case)
// give them and the rows their join pairs.
//
// Both files key on a column labelled "Codice"; keys repeat on both sides
// ("a1"), are empty on both sides, and file 1's whole number 7 meets file
// 2's text "7":
//   keys1: a1 a1 "" b2 7        keys2: a1 c3 "" a1 7 ""

#include <cstdint>
#include <string>
#include <vector>

#include "support/test_tables.hpp"
#include "workbook/cells/cell_text.hpp"

namespace brelvo::testing {

inline SheetTable file1() {
    return make_table({"Codice", "Nome", "Prezzo"}, {
                                                        {text("A1"), text("alfa"), std::int64_t{10}},
                                                        {text(" a1 "), text("alfa bis"), 10.5},
                                                        {Empty{}, text("vuoto"), true},
                                                        {text("B2"), text("beta"), from_civil(2024, 1, 31)},
                                                        {std::int64_t{7}, text("sette"), Empty{}},
                                                    });
}
inline SheetTable file2() {
    return make_table({"Codice", "Qta"}, {
                                             {text("a1"), std::int64_t{1}},
                                             {text("C3"), std::int64_t{3}},
                                             {Empty{}, 2.5},
                                             {text("A1 "), std::int64_t{4}},
                                             {text("7"), false},
                                             {Empty{}, std::int64_t{6}},
                                         });
}
inline const std::vector<std::string> kKeys1{"a1", "a1", "", "b2", "7"};
inline const std::vector<std::string> kKeys2{"a1", "c3", "", "a1", "7", ""};

inline constexpr int N = -1;  // no row on that side
/// One row of a result: the row of file 1 and the row of file 2 it shows.
struct Pair {
    int left, right;
};
/// The rows the join of the pair pairs, each key of file 1 with each equal key of file 2.
inline const std::vector<Pair> kPairs{{0, 0}, {0, 3}, {1, 0}, {1, 3}, {2, 2}, {2, 5}, {4, 4}};

/// The joined columns: the key, then "Codice" of both files side by side,
/// file 1's other columns, file 2's other column, the origin.
inline const std::vector<std::string> kJoinedLabels{"brelvo_processed_key", "Codice_file1", "Codice_file2", "Nome",
                                                    "Prezzo",               "Qta",          "_merge"};

}  // namespace brelvo::testing
