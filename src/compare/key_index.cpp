#include "compare/key_index.hpp"

#include <algorithm>
#include <bit>
#include <functional>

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
            const std::string_view key = keys[row];
            Slot& slot = slots_[slot_of(key, hashes[i])];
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

std::vector<std::uint32_t> KeyIndex::find_all(const KeyColumn& keys) const {
    const std::size_t n = keys.size();
    std::vector<std::uint32_t> groups(n);
    std::uint64_t hashes[kBlock];
    for (std::size_t base = 0; base < n; base += kBlock) {
        const std::size_t count = std::min(kBlock, n - base);
        prefetch_block(keys, base, count, hashes);
        for (std::size_t i = 0; i < count; ++i) groups[base + i] = slots_[slot_of(keys[base + i], hashes[i])].group;
    }
    return groups;
}

// The slot holding `key`, or the empty slot where it would go. The slot is
// chosen by the hash's high half; its low half is kept to skip most
// comparisons of texts.
std::size_t KeyIndex::slot_of(std::string_view key, std::uint64_t hash64) const {
    const std::size_t mask = slots_.size() - 1;
    const auto hash = static_cast<std::uint32_t>(hash64);
    for (std::size_t i = (hash64 >> 32) & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.group == npos) return i;
        if (s.hash == hash && keys_[first_row_[s.group]] == key) return i;
    }
}

std::uint32_t KeyIndex::find(std::string_view key) const {
    return slots_[slot_of(key, hash_of(key))].group;
}

}  // namespace brelvo
