#include "compare/key_index.hpp"

#include <bit>
#include <functional>

namespace brelvo {
namespace {

std::uint64_t hash_of(std::string_view key) { return std::hash<std::string_view>{}(key); }

}  // namespace

KeyIndex::KeyIndex(const KeyColumn& keys) : keys_(keys) {
    const std::size_t n = keys.size();
    slots_.resize(std::bit_ceil(std::max<std::size_t>(16, n * 2)));
    group_of_row_.resize(n);
    for (std::size_t row = 0; row < n; ++row) {
        const std::string_view key = keys[row];
        const auto hash = static_cast<std::uint32_t>(hash_of(key));
        Slot& slot = slots_[slot_of(key, hash)];
        if (slot.group == npos) {
            slot.group = static_cast<std::uint32_t>(first_row_.size());
            slot.hash = hash;
            first_row_.push_back(static_cast<std::uint32_t>(row));
        }
        group_of_row_[row] = slot.group;
    }
}

// The slot holding `key`, or the empty slot where it would go.
std::size_t KeyIndex::slot_of(std::string_view key, std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.group == npos) return i;
        if (s.hash == hash && keys_[first_row_[s.group]] == key) return i;
    }
}

std::uint32_t KeyIndex::find(std::string_view key) const {
    const auto hash = static_cast<std::uint32_t>(hash_of(key));
    return slots_[slot_of(key, hash)].group;
}

}  // namespace brelvo
