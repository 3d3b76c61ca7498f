#pragma once
// Growing offsets (where each text of a pool ends) kept in their low bits
// only: a million-row table holds millions of texts, and 32 bits of each
// offset instead of 64 halve that memory. Offsets past the first 2^bits
// stay exact: the entries from which they pass each further multiple of
// 2^bits are noted apart, which a pool below 4 GiB never needs.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "workbook/table/large_array.hpp"

namespace brelvo {

template <class Low>
class PackedOffsets {
    static_assert(std::is_unsigned_v<Low>);
    static constexpr int kBits = std::numeric_limits<Low>::digits;

public:
    /// The largest step from one offset to the next.
    static constexpr std::uint64_t kMaxStep = std::numeric_limits<Low>::max();

    PackedOffsets() { low_.push_back(0); }

    /// Appends an offset, no less than the last and at most kMaxStep beyond it.
    void push_back(std::uint64_t offset) {
        if (offset - last_ > max_step_) max_step_ = offset - last_;
        if ((offset >> kBits) != (last_ >> kBits)) passes_.push_back(low_.size());
        low_.push_back(static_cast<Low>(offset));
        last_ = offset;
    }
    /// Offsets held, the first (0) included.
    std::size_t size() const { return low_.size(); }
    /// Offset `i`.
    std::uint64_t operator[](std::size_t i) const {
        if (passes_.empty()) return low_[i];
        const auto passed = std::upper_bound(passes_.begin(), passes_.end(), i) - passes_.begin();
        return low_[i] + (static_cast<std::uint64_t>(passed) << kBits);
    }
    /// Offset `i + 1` less offset `i`: exact in the low bits alone.
    Low step(std::size_t i) const { return static_cast<Low>(low_[i + 1] - low_[i]); }
    /// The largest step of all (0 with fewer than two offsets).
    std::uint64_t max_step() const { return max_step_; }

    void reserve(std::size_t n) { low_.reserve(n); }
    void shrink_to_fit() { low_.shrink_to_fit(); }
    std::size_t memory_bytes() const { return low_.size() * sizeof(Low) + passes_.size() * sizeof(std::size_t); }

private:
    LargeArray<Low> low_;
    std::vector<std::size_t> passes_;  // entries from which the offsets pass one more multiple of 2^bits
    std::uint64_t last_ = 0;
    std::uint64_t max_step_ = 0;
};

}  // namespace brelvo
