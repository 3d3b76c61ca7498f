#pragma once
// Key derivation: turning the chosen column of one file into the normalised
// texts that are compared between the two files.

#include <cstddef>
#include <string>
#include <string_view>

#include "workbook/cell_value.hpp"
#include "workbook/string_pool.hpp"
#include "workbook/table_view.hpp"

namespace brelvo {

/// The per-file key options, read from the form at the moment of a call.
struct KeyOptions {
    bool strip_spaces = true;
    bool lowercase = false;
    bool uppercase = false;
    bool remove_internal_spaces = false;
    bool regex_enabled = false;
    std::string regex_pattern;
    std::string regex_repl;
};

/// One key per row, in row order, stored compactly (key i has id i).
class KeyColumn {
public:
    std::size_t size() const { return keys_.size(); }
    std::string_view operator[](std::size_t row) const { return keys_.get(static_cast<StringPool::Id>(row)); }
    void push_back(std::string_view key) { keys_.add(key); }
    void reserve(std::size_t keys, std::size_t bytes) { keys_.reserve(keys, bytes); }

private:
    StringPool keys_;
};

/// The text form of one cell: "" for an empty cell, a text unchanged, a
/// whole number as its digits, a decimal in its shortest round-trip form, a
/// date-time as "YYYY-MM-DD HH:MM:SS", a boolean as "TRUE" or "FALSE".
std::string _normalize_value(const CellValue& value);
/// The same for a cell of a table, without building a CellValue; appends to `out`.
void _normalize_cell(const TableView& table, std::size_t row, std::size_t col, std::string& out);

/// Derives the keys of column `col` of `table` for file `file_num` (1 or 2)
/// with `options` and the shared `case_insensitive`. Throws RuleError with the
/// fixed Italian messages for an empty or invalid pattern (checked once,
/// before any substitution, even with no rows), and Failure for a
/// substitution the engine cannot complete.
KeyColumn _transform_series(const TableView& table, std::size_t col, int file_num, const KeyOptions& options,
                            bool case_insensitive);

}  // namespace brelvo
