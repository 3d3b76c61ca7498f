#pragma once
// The distinct keys of one key column, each numbered as a group (0, 1, ...
// in order of first appearance), with hashed look-up of any key. It is the
// key set of a run and the hash side of its join.

#include <cstdint>
#include <string_view>
#include <vector>

#include "compare/keys.hpp"
#include "workbook/table/large_block_allocator.hpp"

namespace brelvo {

class KeyIndex {
public:
    static constexpr std::uint32_t npos = UINT32_MAX;

    /// Indexes every key of `keys`, which must outlive the index.
    explicit KeyIndex(const KeyColumn& keys);

    /// Number of distinct keys.
    std::uint32_t group_count() const { return static_cast<std::uint32_t>(first_row_.size()); }
    /// The first row of the indexed column holding the key of `group`.
    std::uint32_t first_row(std::uint32_t group) const { return first_row_[group]; }
    /// The group of the key of `row` of the indexed column.
    std::uint32_t group_of_row(std::size_t row) const { return group_of_row_[row]; }
    /// The group of the key shown as `key`, or npos when the column does not
    /// hold it. A key of several parts whose text does not tell its parts
    /// apart (see KeyColumn) is found only by find_all.
    std::uint32_t find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != npos; }
    /// The group of every key of `keys` (a column of as many parts as the
    /// indexed one), in row order, or npos for a key the index does not hold.
    LargeVector<std::uint32_t> find_all(const KeyColumn& keys) const;

private:
    struct Slot {
        std::uint32_t group = npos;
        std::uint32_t hash = 0;
    };
    /// The slot holding the key for which `is_key(group's first row)` holds,
    /// or the empty slot where it would go.
    template <class IsKey>
    std::size_t slot_of(std::uint64_t hash, const IsKey& is_key) const;
    std::size_t slot_of_row(const KeyColumn& keys, std::size_t row, std::uint64_t hash) const;
    void prefetch_block(const KeyColumn& keys, std::size_t base, std::size_t count, std::uint64_t* hashes) const;

    const KeyColumn& keys_;
    LargeVector<Slot> slots_;  // open addressing, linear probing, at most half full
    LargeVector<std::uint32_t> first_row_;
    LargeVector<std::uint32_t> group_of_row_;
};

}  // namespace brelvo
