#pragma once
// The texts one column of a delimited text repeats (a category, a yes/no
// flag, a date, a quantity, a unit) stored once in the table's pool, as a
// workbook's shared strings are: every cell that repeats one gets the id of
// its first copy. A million-row export holds a few thousand distinct dates
// or quantities in such a column, so most of its texts and their offsets
// never take fresh memory, which is much of what reading costs.
//
// A column that does not repeat itself (codes, prices, descriptions) is
// found out within its first few thousand texts and from then on costs one
// comparison per field; a column that stops repeating is let go as well.
// Long texts are never looked up: they rarely repeat, and hashing them would
// cost more than storing them. The cells' values are the same either way.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/table/string_pool.hpp"

namespace brelvo {

class RepeatedTexts {
public:
    /// Texts longer than this are stored as they come.
    static constexpr std::size_t kMaxLookedUpBytes = 48;
    /// Distinct texts remembered per column at most.
    static constexpr std::size_t kMaxDistinct = 4096;
    /// Texts of a fresh column looked at before judging whether it repeats.
    static constexpr std::size_t kTrialTexts = 4096;
    /// Texts per judgement once the column's distinct texts are all remembered.
    static constexpr std::size_t kWindowTexts = std::size_t{1} << 16;

    /// The id in `pool` of `text` (not empty): the id of the column's earlier
    /// copy where there is one, else of a copy added now.
    StringPool::Id id(std::string_view text, StringPool& pool) {
        if (mode_ == Mode::Off || text.size() > kMaxLookedUpBytes) return pool.add(text);
        if (slots_.empty()) slots_.resize(64);
        const std::uint64_t hash = hash_of(text);
        const auto tag = static_cast<std::uint32_t>(hash >> 32) | 1;  // never 0, the free slot's
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = tag & mask;
        for (;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.tag == 0) break;
            if (slot.tag == tag && same_bytes(remembered(slot), text)) {
                ++hits_;
                if (--until_judged_ == 0) judge();
                return slot.id;
            }
        }
        const StringPool::Id id = pool.add(text);
        if (mode_ == Mode::Learning) {
            slots_[i] = Slot{tag, id, static_cast<std::uint32_t>(bytes_.size()), static_cast<std::uint32_t>(text.size())};
            bytes_.append(text);
            ++distinct_;
            if (distinct_ * 2 > slots_.size()) grow();
            if (distinct_ == kMaxDistinct) mode_ = Mode::Remembering;
        }
        if (--until_judged_ == 0) judge();
        return id;
    }

    /// Whether the column is still looked up (for tests).
    bool looking_up() const { return mode_ != Mode::Off; }

private:
    // Learning: new texts are remembered. Remembering: as many distinct
    // texts as are kept are remembered, texts are only looked up. Off: the
    // column does not repeat enough.
    enum class Mode : std::uint8_t { Learning, Remembering, Off };

    // Short texts (all the looked-up ones are) compared 8 bytes at a time,
    // without a call.
    static bool same_bytes(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        const char* p = a.data();
        const char* q = b.data();
        std::size_t n = a.size();
        for (; n >= 8; p += 8, q += 8, n -= 8) {
            std::uint64_t x, y;
            std::memcpy(&x, p, 8);
            std::memcpy(&y, q, 8);
            if (x != y) return false;
        }
        for (; n > 0; ++p, ++q, --n)
            if (*p != *q) return false;
        return true;
    }

    static std::uint64_t hash_of(std::string_view text) {
        const char* p = text.data();
        const std::size_t n = text.size();
        std::uint64_t a = 0, b = 0;
        if (n >= 8) {
            // First and last 8 bytes (overlapping below 16), then the middle.
            std::memcpy(&a, p, 8);
            std::memcpy(&b, p + n - 8, 8);
            for (std::size_t k = 8; k + 8 < n; k += 8) {
                std::uint64_t w;
                std::memcpy(&w, p + k, 8);
                a = (a ^ w) * 0x9E3779B97F4A7C15ull;
            }
        } else if (n >= 4) {
            std::uint32_t x, y;
            std::memcpy(&x, p, 4);
            std::memcpy(&y, p + n - 4, 4);
            a = x;
            b = y;
        } else {
            a = static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[n / 2]) << 8) |
                (static_cast<unsigned char>(p[n - 1]) << 16);
        }
        const unsigned __int128 m = static_cast<unsigned __int128>(a ^ 0xBF58476D1CE4E5B9ull ^ n) *
                                    (b ^ 0x94D049BB133111EBull);
        return static_cast<std::uint64_t>(m) ^ static_cast<std::uint64_t>(m >> 64);
    }

    // A column stays looked up while at least half its texts are repeats
    // (an eighth in its first trial, while it is still meeting its values).
    void judge() {
        const bool repeats = trial_ ? hits_ * 8 >= kTrialTexts : hits_ * 2 >= kWindowTexts;
        if (!repeats) return stop();
        trial_ = false;
        hits_ = 0;
        until_judged_ = kWindowTexts;
    }
    void stop() {
        mode_ = Mode::Off;
        std::vector<Slot>().swap(slots_);
        std::string().swap(bytes_);
    }

    void grow() {
        std::vector<Slot> bigger(slots_.size() * 2);
        const std::size_t mask = bigger.size() - 1;
        for (const Slot& slot : slots_) {
            if (slot.tag == 0) continue;
            std::size_t i = slot.tag & mask;
            while (bigger[i].tag != 0) i = (i + 1) & mask;
            bigger[i] = slot;
        }
        slots_.swap(bigger);
    }

    // A remembered text, placed by its tag (a part of its hash). The
    // column keeps its own copy of the text: comparing with the pool's would
    // reach all over the table's memory, a cache miss per field.
    struct Slot {
        std::uint32_t tag = 0;  // 0: a free slot
        StringPool::Id id = 0;
        std::uint32_t at = 0;  // in bytes_
        std::uint32_t size = 0;
    };
    std::string_view remembered(const Slot& slot) const { return std::string_view(bytes_).substr(slot.at, slot.size); }

    Mode mode_ = Mode::Learning;
    std::vector<Slot> slots_;
    std::string bytes_;  // the remembered texts
    bool trial_ = true;
    std::size_t distinct_ = 0;
    std::size_t hits_ = 0;  // repeats since the last judgement
    std::size_t until_judged_ = kTrialTexts;
};

}  // namespace brelvo
