#include "compare/key_index.hpp"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <utility>
#include <vector>
#include <string>

namespace brelvo {
namespace {

TEST(KeyIndex, GroupsDistinctKeysInOrderOfFirstAppearance) {
    // Enough keys to cross the look-ahead blocks; every key repeats, "" too.
    KeyColumn keys, probes;
    for (int i = 0; i < 1000; ++i) keys.push_back(i % 7 == 0 ? std::string() : "k" + std::to_string(i % 300));
    for (int i = 0; i < 700; ++i) probes.push_back("k" + std::to_string(i % 350));
    probes.push_back("");
    const KeyIndex index(keys);

    std::map<std::string, std::uint32_t> expected;  // first appearance order
    for (std::size_t r = 0; r < keys.size(); ++r) {
        const auto [it, inserted] = expected.emplace(std::string(keys[r]), static_cast<std::uint32_t>(expected.size()));
        EXPECT_EQ(index.group_of_row(r), it->second) << r;
    }
    EXPECT_EQ(index.group_count(), expected.size());

    const LargeVector<std::uint32_t> all = index.find_all(probes);
    ASSERT_EQ(all.size(), probes.size());
    for (std::size_t r = 0; r < probes.size(); ++r) {
        const auto it = expected.find(std::string(probes[r]));
        const std::uint32_t want = it == expected.end() ? KeyIndex::npos : it->second;
        EXPECT_EQ(all[r], want) << probes[r];
        EXPECT_EQ(index.find(probes[r]), want) << probes[r];
    }
    EXPECT_FALSE(index.contains("k300"));
    EXPECT_FALSE(index.contains("k"));
    EXPECT_TRUE(index.contains("k0"));
}

// Keys of two parts, pushed as parts: equal texts with different parts are
// different keys for the index as for the join that uses it.
KeyColumn two_part_keys(const std::vector<std::pair<std::string, std::string>>& keys) {
    KeyColumn column(2);
    for (const auto& [a, b] : keys) {
        const std::string parts[] = {a, b};
        column.push_back_parts(parts);
    }
    return column;
}

TEST(KeyIndex, KeysOfSeveralPartsAreGroupedByTheirParts) {
    const KeyColumn keys = two_part_keys({{"a | b", "c"}, {"a", "b | c"}, {"a", "b"}, {"a | b", "c"}, {"a", "b | c"}});
    const KeyIndex index(keys);
    EXPECT_EQ(index.group_count(), 3u);
    const std::vector<std::uint32_t> groups = {0, 1, 2, 0, 1};
    for (std::size_t r = 0; r < keys.size(); ++r) EXPECT_EQ(index.group_of_row(r), groups[r]) << r;

    const KeyColumn probes = two_part_keys({{"a", "b | c"}, {"a | b", "c"}, {"a |", " b | c"}, {"a", "b"}, {"", ""}});
    EXPECT_EQ(index.find_all(probes), (LargeVector<std::uint32_t>{1, 0, KeyIndex::npos, 2, KeyIndex::npos}));
    // By text alone only the key whose text tells its parts apart is found.
    EXPECT_EQ(index.find("a | b"), 2u);
    EXPECT_EQ(index.find("a | b | c"), KeyIndex::npos);
    // A column of keys of another number of parts cannot be looked up.
    EXPECT_THROW(index.find_all(KeyColumn(1)), std::invalid_argument);
}

TEST(KeyIndex, EmptyColumn) {
    const KeyColumn none;
    const KeyIndex index(none);
    EXPECT_EQ(index.group_count(), 0u);
    EXPECT_FALSE(index.contains(""));
    EXPECT_TRUE(index.find_all(none).empty());
}

}  // namespace
}  // namespace brelvo
