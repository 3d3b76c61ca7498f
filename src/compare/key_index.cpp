#include "compare/key_index.hpp"

#include <algorithm>
#include <bit>
#include <functional>
#include <stdexcept>

namespace brelvo {
namespace {

std::uint64_t hash_of(std::string_view key) { return std::hash<std::string_view>{}(key); }

// Keys are hashed a block ahead and their slots prefetched, so that the
// look-ups of a block wait for memory together instead of one by one.
constexpr std::size_t kBlock = 16;

}  // namespace

KeyIndex::KeyIndex(const KeyColumn& keys) : keys_(keys) {
    const std::size_t n = keys.size();
    slots_.resize(std::bit_ceil(std::max<std::size_t>(16, n * 2)));
    group_of_row_.resize(n);
    std::uint64_t hashes[kBlock];
    for (std::size_t base = 0; base < n; base += kBlock) {
        const std::size_t count = std::min(kBlock, n - base);
        prefetch_block(keys, base, count, hashes);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t row = base + i;
            Slot& slot = slots_[slot_of_row(keys, row, hashes[i])];
            if (slot.group == npos) {
                slot.group = static_cast<std::uint32_t>(first_row_.size());
                slot.hash = static_cast<std::uint32_t>(hashes[i]);
                first_row_.push_back(static_cast<std::uint32_t>(row));
            }
            group_of_row_[row] = slot.group;
        }
    }
}

void KeyIndex::prefetch_block(const KeyColumn& keys, std::size_t base, std::size_t count,
                              std::uint64_t* hashes) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = 0; i < count; ++i) {
        hashes[i] = hash_of(keys[base + i]);
        __builtin_prefetch(&slots_[(hashes[i] >> 32) & mask]);
    }
}

LargeVector<std::uint32_t> KeyIndex::find_all(const KeyColumn& keys) const {
    if (keys.part_count() != keys_.part_count()) {
        throw std::invalid_argument("KeyIndex::find_all: keys of another number of parts");
    }
    const std::size_t n = keys.size();
    LargeVector<std::uint32_t> groups(n);
    std::uint64_t hashes[kBlock];
    for (std::size_t base = 0; base < n; base += kBlock) {
        const std::size_t count = std::min(kBlock, n - base);
        prefetch_block(keys, base, count, hashes);
        for (std::size_t i = 0; i < count; ++i) groups[base + i] = slots_[slot_of_row(keys, base + i, hashes[i])].group;
    }
    return groups;
}

// The slot is chosen by the hash's high half; its low half is kept to skip
// most comparisons of keys. Equal keys have equal texts, so the hash of the
// text serves keys of several parts too.
template <class IsKey>
std::size_t KeyIndex::slot_of(std::uint64_t hash64, const IsKey& is_key) const {
    const std::size_t mask = slots_.size() - 1;
    const auto hash = static_cast<std::uint32_t>(hash64);
    for (std::size_t i = (hash64 >> 32) & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.group == npos) return i;
        if (s.hash == hash && is_key(first_row_[s.group])) return i;
    }
}

std::size_t KeyIndex::slot_of_row(const KeyColumn& keys, std::size_t row, std::uint64_t hash) const {
    return slot_of(hash, [&](std::uint32_t indexed_row) { return keys_.same_key(indexed_row, keys, row); });
}

std::uint32_t KeyIndex::find(std::string_view key) const {
    return slots_[slot_of(hash_of(key), [&](std::uint32_t indexed_row) { return keys_.is_shown_as(indexed_row, key); })]
        .group;
}

}  // namespace brelvo
