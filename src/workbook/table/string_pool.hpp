#pragma once
// Append-only store of texts: each text is kept once in one contiguous buffer
// and named by a 32-bit id, so a table holds no heap allocation per cell.

#include <cstdint>
#include <string>
#include <string_view>

#include "workbook/table/large_array.hpp"
#include "workbook/table/packed_offsets.hpp"

namespace brelvo {

class StringPool {
public:
    using Id = std::uint32_t;

    /// Stores a copy of `text` and returns its id. Ids are dense, from 0.
    Id add(std::string_view text);
    /// The text of `id`; the view stays valid until the pool is destroyed
    /// or `add` is called again.
    std::string_view get(Id id) const { return std::string_view(bytes_.data() + ends_[id], ends_.step(id)); }
    std::size_t size() const { return ends_.size() - 1; }
    /// Bytes of the longest text (0 when there is none).
    std::size_t longest() const { return static_cast<std::size_t>(ends_.max_step()); }
    /// Bytes held by the texts (for memory accounting in benchmarks).
    std::size_t byte_size() const { return bytes_.size(); }
    /// Bytes held by the texts and where they end.
    std::size_t memory_bytes() const { return bytes_.size() + ends_.memory_bytes(); }
    void reserve(std::size_t texts, std::size_t bytes);
    void shrink_to_fit();

private:
    LargeArray<char> bytes_;
    PackedOffsets<std::uint32_t> ends_;  // text i is bytes ends_[i] .. ends_[i + 1]
};

}  // namespace brelvo
