#pragma once
// Key derivation: turning the chosen column of one file into the normalised
// texts that are compared between the two files.
//
// The rules of one file run in a fixed order on every key:
//   1. the cell's text form (_normalize_value);
//   2. trim leading and trailing white space (strip_spaces);
//   3. delete every white-space character (remove_internal_spaces);
//   4. lower case (lowercase), then upper case (uppercase): with both on the
//      key ends in upper case;
//   5. lower case when the shared case_insensitive is on and neither case
//      option of the file is;
//   6. one regular-expression substitution (regex_enabled), applied to the
//      keys as the steps above left them, so with case_insensitive on the
//      pattern sees lower-case keys.
// A key of several columns (key_labels.hpp) is the sequence of its parts,
// each derived from its own cell by the whole chain above, so an anchor,
// a trim or the removal of spaces acts on each cell and never on the
// separator between parts.
// White space is Unicode white space (see white_space.hpp). Case mapping is
// ICU's full, locale-independent mapping ("ß" upper-cases to "SS").
//
// The pattern is PCRE2 (Perl syntax) in UTF and Unicode-property mode,
// case-sensitive unless it says (?i). Every non-overlapping match, left to
// right, is replaced by the replacement text, which understands $1 or ${1}
// (a numbered group), ${name} (a named group), $0 (the whole match) and
// $$ (a dollar sign); a backslash is an ordinary character there. An unset
// group gives "". Each match is bounded in effort, so a pattern with runaway
// backtracking fails with a message instead of hanging.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compare/key_labels.hpp"
#include "workbook/cell_value.hpp"
#include "workbook/sheet_table.hpp"
#include "workbook/table/string_pool.hpp"
#include "workbook/table/table_view.hpp"

namespace brelvo {

/// The per-file key options, read from the form at the moment of a call.
struct KeyOptions {
    bool strip_spaces = true;
    bool lowercase = false;
    bool uppercase = false;
    bool remove_internal_spaces = false;
    bool regex_enabled = false;
    std::string regex_pattern;  ///< used as typed, never trimmed
    std::string regex_repl;     ///< empty deletes the matches
};

/// What joins the parts of a key of several columns where the key is shown
/// or written: "a | b".
inline constexpr std::string_view kKeyPartSeparator = " | ";

/// One key per row, in row order, stored compactly (key i has id i).
///
/// A key of several columns (parts) is stored as its shown text, the parts
/// joined by kKeyPartSeparator, so that it costs no more than that text.
/// The text alone tells the parts apart whenever it holds exactly one
/// separator fewer than there are parts; only a key in which a part's own
/// text adds a separator (a part holding " | ", or "|" beside a space at
/// its edge) keeps where its parts end, beside it. Two keys are the same key
/// when every part is equal: "a | b" + "c" is not "a" + "b | c".
class KeyColumn {
public:
    /// A column of keys of `parts` parts each (1 for a key of one column).
    explicit KeyColumn(std::size_t parts = 1) : parts_(parts) {}

    std::size_t size() const { return keys_.size(); }
    /// Bytes of the longest key text.
    std::size_t longest() const { return keys_.longest(); }
    std::size_t part_count() const { return parts_; }
    /// The key of `row` as it is shown and written; the view lives as long
    /// as the column (and is not invalidated by moving the column).
    std::string_view operator[](std::size_t row) const { return keys_.get(static_cast<StringPool::Id>(row)); }
    /// Whether the key of `row` and the key of `other_row` of `other` are the
    /// same key: equal in every part.
    bool same_key(std::size_t row, const KeyColumn& other, std::size_t other_row) const;
    /// Whether the key of `row` is the key whose shown text is `text` and
    /// whose parts that text tells apart.
    bool is_shown_as(std::size_t row, std::string_view text) const;

    /// Appends a key of one part (only in a column of one part).
    void push_back(std::string_view key);
    /// Appends the key made of `parts` (as many as the column's part count).
    void push_back_parts(const std::string* parts);
    void reserve(std::size_t keys, std::size_t bytes) { keys_.reserve(keys, bytes); }
    /// Bytes held by the keys (for memory accounting in benchmarks).
    std::size_t memory_bytes() const;

private:
    /// Where the parts of the key of `row` end (all but the last), or null
    /// when its text tells them apart.
    const std::uint32_t* part_ends(std::size_t row) const;

    std::size_t parts_;
    StringPool keys_;
    std::string joined_;                          // scratch of push_back_parts
    std::vector<std::uint32_t> untold_rows_;      // rows whose text does not tell the parts apart, ascending
    std::vector<std::uint32_t> untold_part_ends_;  // parts_ - 1 ends for each of those rows
};

/// The text form of one cell: "" for an empty cell, a text unchanged, a
/// whole number as its digits, a decimal in its shortest round-trip form, a
/// date-time as "YYYY-MM-DD HH:MM:SS" (".ffffff" added only for sub-second
/// digits), a boolean as "TRUE" or "FALSE". It is the shared text form of
/// workbook/cells/cell_text.hpp, so the same value gives the same key in both files.
std::string _normalize_value(const CellValue& value);
/// The same for a cell of a table, without building a CellValue; appends to `out`.
void _normalize_cell(const TableView& table, std::size_t row, std::size_t col, std::string& out);

/// Derives the keys of column `col` of `table` for file `file_num` (1 or 2)
/// with `options` and the shared `case_insensitive`. Throws RuleError:
///   - "Regex File {n} abilitata ma pattern non valorizzato." for an enabled
///     regex with an empty pattern;
///   - "Regex File {n} non valida: {reason}" when the pattern does not
///     compile, reason being PCRE2's own text and the character offset
///     ("missing closing parenthesis at offset 3");
///   both checked once, before any key is derived, even with no rows;
///   - "Regex File {n}: ..." (an Italian sentence) when a match exceeds the
///     effort bound (runaway backtracking);
///   - PCRE2's own message, without a prefix, for any other substitution
///     failure (a replacement naming a group that does not exist...).
/// On failure no keys are returned; the table is never changed.
KeyColumn _transform_series(const TableView& table, std::size_t col, int file_num, const KeyOptions& options,
                            bool case_insensitive);

/// The keys of the columns `cols` of `table` (one to kMaxKeyColumns, in key
/// order) for file `file_num`: each part derived from its column with the
/// same rules as a key of one column, the key made of the parts in that
/// order. Throws as the overload above.
KeyColumn _transform_series(const TableView& table, const std::vector<std::size_t>& cols, int file_num,
                            const KeyOptions& options, bool case_insensitive);

/// The same for the columns labelled exactly `columns` (case-sensitive).
/// Throws ValidationError with the validation message of a missing column
/// ("La colonna scelta per il File {n} non esiste nel foglio selezionato.",
/// or the message for a second or third key column).
KeyColumn derive_keys(const SheetTable& table, const KeyLabels& columns, int file_num, const KeyOptions& options,
                      bool case_insensitive);

}  // namespace brelvo
