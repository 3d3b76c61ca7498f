#pragma once
// The number formats a table's cells are shown with in their source (a
// price as "1.616,30 €", a date as "15/03/2024"), so that a written result
// shows them the same way. A table holds each distinct format once, in a
// short list, and a numeric cell refers to its format by a small id.
//
// A format is either an Excel format code, or one of Excel's built-in
// formats by its number: those are kept as numbers, since their look
// follows the reader's own locale (built-in 14 is a short date, shown
// "15/03/2024" by an Italian Excel) and the written file should do the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brelvo {

/// A cell's format: 0 for none (shown as a result always showed it: General,
/// or the writer's own date-time formats), else 1 + its index in the list.
using FormatId = std::uint16_t;
inline constexpr FormatId kNoFormat = 0;

struct NumberFormat {
    std::string code;            // the format code; for a built-in one, its usual en-US code
    std::uint16_t builtin = 0;   // Excel's built-in number (1..163), 0 for a code of the file's own
    bool date = false;           // shows a date or a time
    friend bool operator==(const NumberFormat&, const NumberFormat&) = default;
};

class NumberFormats {
public:
    /// A list holds at most this many formats; a file with more (none real
    /// has) gets no format for the rest, and those cells show as General.
    static constexpr std::size_t kMaxFormats = 4096;

    /// The id of `format`, added unless the list holds it already; kNoFormat
    /// when the list is full.
    FormatId add(const NumberFormat& format);
    /// The format of `id` (not kNoFormat, and from this list).
    const NumberFormat& get(FormatId id) const { return formats_[id - 1u]; }
    std::size_t size() const { return formats_.size(); }
    bool empty() const { return formats_.empty(); }

private:
    static std::string key_of(const NumberFormat& format) {
        return std::to_string(format.builtin) + ':' + format.code;
    }

    std::vector<NumberFormat> formats_;
    std::unordered_map<std::string, FormatId> ids_;  // key_of(format) -> id
};

inline FormatId NumberFormats::add(const NumberFormat& format) {
    // Formats are added while a file's styles are read, never per cell.
    std::string key = key_of(format);
    if (const auto it = ids_.find(key); it != ids_.end()) return it->second;
    if (formats_.size() >= kMaxFormats) return kNoFormat;
    formats_.push_back(format);
    const auto id = static_cast<FormatId>(formats_.size());
    ids_.emplace(std::move(key), id);
    return id;
}

/// The formats of two tables as one list, for a view that shows cells of
/// both (a join, the change report): the first table's ids stay as they
/// are, the second's are mapped.
class TwoTableFormats {
public:
    TwoTableFormats(const NumberFormats& first, const NumberFormats& second) : formats_(first), second_{kNoFormat} {
        for (std::size_t id = 1; id <= second.size(); ++id)
            second_.push_back(formats_.add(second.get(static_cast<FormatId>(id))));
    }
    const NumberFormats& formats() const { return formats_; }
    FormatId from_second(FormatId id) const { return second_[id]; }

private:
    NumberFormats formats_;
    std::vector<FormatId> second_;  // the second table's id -> the list's
};

}  // namespace brelvo
