#include "workbook/sheet_table.hpp"

#include <algorithm>
#include <bit>

namespace brelvo {

std::optional<std::size_t> SheetTable::column_index(std::string_view label) const {
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        if (labels_[i] == label) return i;
    }
    return std::nullopt;
}

std::string_view SheetTable::text(std::size_t row, std::size_t col) const {
    return strings_.get(static_cast<StringPool::Id>(bits(row, col)));
}
std::int64_t SheetTable::whole(std::size_t row, std::size_t col) const {
    return static_cast<std::int64_t>(bits(row, col));
}
double SheetTable::decimal(std::size_t row, std::size_t col) const { return std::bit_cast<double>(bits(row, col)); }
DateTime SheetTable::datetime(std::size_t row, std::size_t col) const {
    return DateTime{std::bit_cast<double>(bits(row, col))};
}
bool SheetTable::boolean(std::size_t row, std::size_t col) const { return bits(row, col) != 0; }

std::size_t SheetTable::add_column(std::string label) {
    labels_.push_back(std::move(label));
    Column c;
    static_assert(static_cast<std::uint8_t>(CellKind::Empty) == 0);
    c.kinds.resize_zeroed(sized_rows_);
    c.narrow.resize_zeroed(sized_rows_);
    columns_.push_back(std::move(c));
    return columns_.size() - 1;
}

std::size_t SheetTable::append_row() {
    resize_rows(rows_ + 1);
    return rows_ - 1;
}

// Lengthens every column's arrays to at least `rows`, and on to the room
// all of them have: that writes nothing, and the rows after it are counted
// without looking at the columns.
void SheetTable::size_columns(std::size_t rows) {
    std::size_t room = static_cast<std::size_t>(-1);
    for (const auto& c : columns_) {
        room = std::min({room, c.kinds.capacity(), c.is_wide ? c.wide.capacity() : c.narrow.capacity()});
        if (!c.formats.empty()) room = std::min(room, c.formats.capacity());
    }
    const std::size_t target = columns_.empty() ? rows : std::max(rows, room);
    for (auto& c : columns_) {
        c.kinds.resize_zeroed(target);
        if (c.is_wide)
            c.wide.resize_zeroed(target);
        else
            c.narrow.resize_zeroed(target);
        if (!c.formats.empty()) c.formats.resize_zeroed(target);
    }
    sized_rows_ = target;
}

void SheetTable::reserve_rows(std::size_t rows) {
    for (auto& c : columns_) {
        c.kinds.reserve(rows);
        if (c.is_wide)
            c.wide.reserve(rows);
        else
            c.narrow.reserve(rows);
        if (!c.formats.empty()) c.formats.reserve(rows);
    }
}

// A payload of the column needs 8 bytes: every payload moves to 8-byte
// cells, as many and with as much room as the 4-byte ones had. Past the
// rows in use both are zero, and need no copying.
void SheetTable::widen(Column& c) const {
    c.wide.reserve(c.narrow.capacity());
    c.wide.resize_zeroed(c.narrow.size());
    for (std::size_t r = 0; r < rows_; ++r) c.wide[r] = c.narrow[r];
    LargeArray<std::uint32_t>().swap(c.narrow);
    c.is_wide = true;
}

// The numbers of the column stop sharing one format: each cell gets its
// own, the earlier ones the format they shared.
void SheetTable::split_formats(Column& c, std::size_t row, FormatId format) {
    const auto shared = static_cast<FormatId>(c.format);
    c.formats.reserve(std::max(c.kinds.capacity(), sized_rows_));
    c.formats.resize_zeroed(sized_rows_);
    if (shared != kNoFormat)
        for (std::size_t r = 0; r < rows_; ++r) c.formats[r] = shared;
    c.formats[row] = format;
    c.format = kSplitFormat;
}

void SheetTable::set(std::size_t row, std::size_t col, const CellValue& value) {
    switch (kind_of(value)) {
        case CellKind::Empty: set_empty(row, col); break;
        case CellKind::Text: set_text(row, col, std::get<std::string>(value)); break;
        case CellKind::Whole: set_whole(row, col, std::get<std::int64_t>(value)); break;
        case CellKind::Decimal: set_decimal(row, col, std::get<double>(value)); break;
        case CellKind::DateTime: set_datetime(row, col, std::get<DateTime>(value)); break;
        case CellKind::Boolean: set_boolean(row, col, std::get<bool>(value)); break;
    }
}

void SheetTable::set_text(std::size_t row, std::size_t col, std::string_view text) {
    set_text_id(row, col, strings_.add(text));
}
void SheetTable::set_empty(std::size_t row, std::size_t col) { put(row, col, CellKind::Empty, 0); }

void SheetTable::shrink_to_fit() {
    for (auto& c : columns_) {
        c.kinds.shrink_to(rows_);
        c.narrow.shrink_to(rows_);
        c.wide.shrink_to(rows_);
        if (!c.formats.empty()) c.formats.shrink_to(rows_);
    }
    sized_rows_ = rows_;
    strings_.shrink_to_fit();
}

std::size_t SheetTable::memory_bytes() const {
    std::size_t n = strings_.memory_bytes();
    for (const auto& c : columns_)
        n += c.kinds.capacity() + c.narrow.capacity() * sizeof(std::uint32_t) + c.wide.capacity() * sizeof(std::uint64_t) + c.formats.capacity() * sizeof(FormatId);
    return n;
}

std::size_t SheetTable::filled_bytes() const {
    std::size_t n = strings_.memory_bytes();
    for (const auto& c : columns_)
        n += rows_ * (1 + (c.is_wide ? sizeof(std::uint64_t) : sizeof(std::uint32_t)) +
                      (c.formats.empty() ? 0 : sizeof(FormatId)));
    return n;
}

bool operator==(const SheetTable& a, const SheetTable& b) {
    if (a.labels() != b.labels() || a.row_count() != b.row_count()) return false;
    for (std::size_t c = 0; c < a.column_count(); ++c) {
        for (std::size_t r = 0; r < a.row_count(); ++r) {
            if (a.value(r, c) != b.value(r, c)) return false;
        }
    }
    return true;
}

}  // namespace brelvo
