/*
 * Builds the five-sheet change report of two keyed tables. build_difference_report indexes each
 * file's keys with KeyIndex and finds, for each row, the matching key group in the other file.
 * From that it sorts rows into only-in-one-file, unchanged, changed or repeated, and counts each
 * kind for the summary. Every sheet is a TableView that reads cells on demand from the ReportSide
 * tables kept inside the DifferenceReport, so the sheets hold references into the report and
 * cannot outlive it. Columns are compared only for keys that each file holds exactly once.
 */
#include "compare/difference_report.hpp"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "compare/cell_equality.hpp"
#include "compare/comparison.hpp"
#include "compare/key_index.hpp"
#include "workbook/cells/sheet_limits.hpp"
#include "workbook/table/string_pool.hpp"

namespace brelvo {
namespace {

// One marker both for a row with no partner group and for a group with no slot; it equals
// KeyIndex's own not-found value, so the results of find_all can be tested against it directly.
constexpr std::uint32_t kNone = KeyIndex::npos;

// Puts the separator between parts only, never before the first one; an empty list gives an empty
// string.
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

// The first parts of a list of `total` (parts.size() or more) joined by
// ", " in one cell. A list too long for a cell (the rows of a key thousands
// of rows share, the labels of thousands of columns) stops where it must
// and says how many it leaves out, so that the report is still written.
std::string listed_in_a_cell(const std::vector<std::string>& parts, std::size_t total) {
    std::string text;
    std::size_t i = 0;
    for (; i < parts.size(); ++i) {
        // Room for ", " and the closing note, whose count has at most 10 digits.
        if (text.size() + 2 + parts[i].size() + 32 > kMaxCellTextLength) break;
        if (i > 0) text += ", ";
        text += parts[i];
    }
    // Example: with 5000 parts and room for 300, the cell holds the first 300 followed by " … e
    // altre 4700". When total exceeds parts.size(), the parts that were never spelled out are
    // counted in the note too.
    if (i < total) text += " … e altre " + std::to_string(total - i);
    return text;
}
// Overload for a list whose parts are all given as text.
std::string listed_in_a_cell(const std::vector<std::string>& parts) { return listed_in_a_cell(parts, parts.size()); }

// The header labels of the side's key columns, in key order.
std::vector<std::string> key_labels(const ReportSide& side) {
    std::vector<std::string> labels;
    for (const std::size_t c : side.key_columns) labels.emplace_back(side.table->column_label(c));
    return labels;
}

// ---- "Riepilogo" -----------------------------------------------------------------

class SummarySheet final : public TableView {
public:
    // Lines show in the order they are added. The alternative held in the value decides the kind
    // of the second column.
    void add(std::string item, CellValue value) { lines_.emplace_back(std::move(item), std::move(value)); }

    std::size_t row_count() const override { return lines_.size(); }
    std::size_t column_count() const override { return 2; }
    std::string_view column_label(std::size_t col) const override { return col == 0 ? "Voce" : "Valore"; }
    CellKind kind(std::size_t row, std::size_t col) const override {
        return col == 0 ? CellKind::Text : kind_of(lines_[row].second);
    }
    std::string_view text(std::size_t row, std::size_t col) const override {
        // std::get throws std::bad_variant_access when the value is not a string, so text may be
        // read only where kind reports Text.
        return col == 0 ? std::string_view(lines_[row].first) : std::get<std::string>(lines_[row].second);
    }
    // The column is ignored here, because only column 1 holds non-text values.
    std::int64_t whole(std::size_t row, std::size_t) const override { return std::get<std::int64_t>(lines_[row].second); }
    double decimal(std::size_t row, std::size_t) const override { return std::get<double>(lines_[row].second); }
    DateTime datetime(std::size_t row, std::size_t) const override { return std::get<DateTime>(lines_[row].second); }
    bool boolean(std::size_t row, std::size_t) const override { return std::get<bool>(lines_[row].second); }

private:
    std::vector<std::pair<std::string, CellValue>> lines_;
};

// ---- "Solo nel File n" ------------------------------------------------------------

// Rows of one table with their key appended, as the rows-of-one-file shape
// writes them.
class RowsSheet final : public TableView {
public:
    // Appends the key label after the table's own labels and reserves only that last position, so
    // a data column that is already named brelvo_processed_key gets " (2)" and the key keeps its
    // name.
    RowsSheet(const ReportSide& side, std::vector<std::uint32_t> rows) : side_(side), rows_(std::move(rows)) {
        const TableView& t = *side.table;
        for (std::size_t c = 0; c < t.column_count(); ++c) labels_.emplace_back(t.column_label(c));
        labels_.emplace_back(kProcessedKeyLabel);
        make_labels_unique(labels_, {labels_.size() - 1});
    }

    std::size_t row_count() const override { return rows_.size(); }
    std::size_t column_count() const override { return labels_.size(); }
    std::string_view column_label(std::size_t col) const override { return labels_[col]; }
    CellKind kind(std::size_t row, std::size_t col) const override {
        // A result row becomes a table row through rows_. Every column before the key has the same
        // index in the table.
        return is_key(col) ? CellKind::Text : side_.table->kind(rows_[row], col);
    }
    std::string_view text(std::size_t row, std::size_t col) const override {
        return is_key(col) ? side_.keys[rows_[row]] : side_.table->text(rows_[row], col);
    }
    // The key column reports Text, so the numeric, date and boolean getters serve table columns
    // only.
    std::int64_t whole(std::size_t row, std::size_t col) const override { return side_.table->whole(rows_[row], col); }
    double decimal(std::size_t row, std::size_t col) const override { return side_.table->decimal(rows_[row], col); }
    DateTime datetime(std::size_t row, std::size_t col) const override {
        return side_.table->datetime(rows_[row], col);
    }
    bool boolean(std::size_t row, std::size_t col) const override { return side_.table->boolean(rows_[row], col); }
    const NumberFormats& number_formats() const override { return side_.table->number_formats(); }
    FormatId number_format(std::size_t row, std::size_t col) const override {
        return is_key(col) ? kNoFormat : side_.table->number_format(rows_[row], col);
    }
    std::optional<FormatId> column_number_format(std::size_t col) const override {
        return is_key(col) ? kNoFormat : side_.table->column_number_format(col);
    }

private:
    // The key is the last column, one past the table's columns.
    bool is_key(std::size_t col) const { return col + 1 == labels_.size(); }

    // Refers to the ReportSide stored in the DifferenceReport; that object stays in place for the
    // report's lifetime.
    const ReportSide& side_;
    std::vector<std::uint32_t> rows_;
    std::vector<std::string> labels_;
};

// ---- "Modificati" -------------------------------------------------------------------

struct ComparedColumn {
    std::size_t col1, col2;
    std::string label;
};

// The changed keys: per row the partner rows and, as one list for all rows,
// the indices of the compared columns that changed.
struct ChangedRows {
    std::vector<std::uint32_t> row1, row2;
    std::vector<std::uint32_t> changes_start{0};  // row i's changes are [start[i], start[i + 1])
    // Indices into the compared columns, ascending within each row because columns are checked in
    // order. For example, rows changing columns {1,3} and then {0} give [1,3,0] with changes_start
    // [0,2,3].
    std::vector<std::uint32_t> changed_columns;
    // One entry is added per changed row in row order, and it is read back with the row index as
    // its Id.
    StringPool changed_labels;  // "Colonne modificate" of each row
};

// Columns: the key, file 1's key columns, file 2's key columns, one File 1/File 2 pair per
// compared column, then "Colonne modificate". With one key column per file and two compared
// columns, the columns are key 0, keys 1–2, pairs 3–6 and the list at 7.
class ChangedSheet final : public TableView {
public:
    ChangedSheet(const ReportSide& side1, const ReportSide& side2, std::vector<ComparedColumn> compared,
                 ChangedRows rows)
        : side1_(side1),
          side2_(side2),
          compared_(std::move(compared)),
          rows_(std::move(rows)),
          formats_(side1.table->number_formats(), side2.table->number_formats()) {
        labels_.emplace_back(kProcessedKeyLabel);
        for (const auto& label : key_labels(side1)) labels_.push_back(label + " (File 1)");
        for (const auto& label : key_labels(side2)) labels_.push_back(label + " (File 2)");
        for (const auto& c : compared_) {
            labels_.push_back(c.label + " (File 1)");
            labels_.push_back(c.label + " (File 2)");
        }
        labels_.emplace_back("Colonne modificate");
        // Only the processed key at position 0 is reserved; any other clash, such as a data label
        // already ending in " (File 1)", is renumbered.
        make_labels_unique(labels_, {0});
        // The pairs start after the processed key and both files' key columns; in the example
        // above this is 3.
        first_pair_ = 1 + side1.key_columns.size() + side2.key_columns.size();
    }

    std::size_t row_count() const override { return rows_.row1.size(); }
    std::size_t column_count() const override { return labels_.size(); }
    std::string_view column_label(std::size_t col) const override { return labels_[col]; }

    CellKind kind(std::size_t row, std::size_t col) const override {
        // Column 0 and the last column are computed texts, not table cells.
        if (col == 0 || col + 1 == labels_.size()) return CellKind::Text;
        const auto [t, r, c] = source(row, col);
        return t->kind(r, c);
    }
    std::string_view text(std::size_t row, std::size_t col) const override {
        // The processed key comes from file 1's row of the pair.
        if (col == 0) return side1_.keys[rows_.row1[row]];
        if (col + 1 == labels_.size()) return rows_.changed_labels.get(static_cast<StringPool::Id>(row));
        const auto [t, r, c] = source(row, col);
        return t->text(r, c);
    }
    std::int64_t whole(std::size_t row, std::size_t col) const override {
        const auto [t, r, c] = source(row, col);
        return t->whole(r, c);
    }
    double decimal(std::size_t row, std::size_t col) const override {
        const auto [t, r, c] = source(row, col);
        return t->decimal(r, c);
    }
    DateTime datetime(std::size_t row, std::size_t col) const override {
        const auto [t, r, c] = source(row, col);
        return t->datetime(r, c);
    }
    bool boolean(std::size_t row, std::size_t col) const override {
        const auto [t, r, c] = source(row, col);
        return t->boolean(r, c);
    }

    const NumberFormats& number_formats() const override { return formats_.formats(); }
    FormatId number_format(std::size_t row, std::size_t col) const override {
        if (col == 0 || col + 1 == labels_.size()) return kNoFormat;
        const auto [t, r, c] = source(row, col);
        const FormatId id = t->number_format(r, c);
        // formats_ merges both files' number formats. File-1 ids are used as they are, and file-2
        // ids are translated with from_second.
        return t == side1_.table ? id : formats_.from_second(id);
    }

    // Pair cells whose values differ are styled as changed; every other cell stays plain.
    bool has_cell_styles() const override { return true; }
    CellStyle cell_style(std::size_t row, std::size_t col) const override {
        if (col < first_pair_ || col + 1 == labels_.size()) return CellStyle::Plain;
        // Both columns of a pair map to the same compared index; with first_pair_ 3, columns 5 and
        // 6 both give k = 1.
        const auto k = static_cast<std::uint32_t>((col - first_pair_) / 2);
        const auto begin = rows_.changed_columns.begin() + rows_.changes_start[row];
        const auto end = rows_.changed_columns.begin() + rows_.changes_start[row + 1];
        // binary_search depends on the ascending order of each row's changed indices.
        return std::binary_search(begin, end, k) ? CellStyle::Changed : CellStyle::Plain;
    }

private:
    struct Source {
        const TableView* table;
        std::size_t row, col;
    };
    // The table cell shown at (row, col), for the key cells and the pairs.
    Source source(std::size_t row, std::size_t col) const {
        const std::size_t keys1 = side1_.key_columns.size();
        if (col <= keys1) return {side1_.table, rows_.row1[row], side1_.key_columns[col - 1]};
        if (col < first_pair_) return {side2_.table, rows_.row2[row], side2_.key_columns[col - 1 - keys1]};
        const std::size_t pair = col - first_pair_;
        const ComparedColumn& c = compared_[pair / 2];
        // An even offset within the pairs is the file-1 cell and an odd offset is the file-2 cell.
        if (pair % 2 == 0) return {side1_.table, rows_.row1[row], c.col1};
        return {side2_.table, rows_.row2[row], c.col2};
    }

    const ReportSide& side1_;
    const ReportSide& side2_;
    std::vector<ComparedColumn> compared_;
    ChangedRows rows_;
    TwoTableFormats formats_;
    std::vector<std::string> labels_;
    // The constructor always replaces this value.
    std::size_t first_pair_ = 1;
};

// ---- "Chiavi ripetute" ------------------------------------------------------------------

struct RepeatedKey {
    // 1 or 2: the file whose rows repeat the key.
    std::uint8_t file;
    std::uint32_t first_row;  // a row holding the key, to show it
    std::uint32_t occurrences;
};

// One row per repeated key: the key text, the file number, the number of rows holding it, and
// those sheet rows as text.
class RepeatedSheet final : public TableView {
public:
    RepeatedSheet(const ReportSide& side1, const ReportSide& side2, std::vector<RepeatedKey> keys, StringPool rows)
        : side1_(side1), side2_(side2), keys_(std::move(keys)), rows_(std::move(rows)) {}

    std::size_t row_count() const override { return keys_.size(); }
    std::size_t column_count() const override { return 4; }
    std::string_view column_label(std::size_t col) const override {
        static constexpr std::string_view labels[] = {kProcessedKeyLabel, "File", "Occorrenze", "Righe"};
        return labels[col];
    }
    // File and occurrence count are whole numbers; the key and the row list are text.
    CellKind kind(std::size_t, std::size_t col) const override {
        return col == 1 || col == 2 ? CellKind::Whole : CellKind::Text;
    }
    std::string_view text(std::size_t row, std::size_t col) const override {
        const RepeatedKey& k = keys_[row];
        if (col == 0) return (k.file == 1 ? side1_ : side2_).keys[k.first_row];
        // Column 3 reads the pool entry with the same index, because collect_repeated adds one
        // text per key in the same order as keys_.
        return rows_.get(static_cast<StringPool::Id>(row));
    }
    std::int64_t whole(std::size_t row, std::size_t col) const override {
        // Called only for columns 1 and 2, which kind reports as Whole.
        return col == 1 ? keys_[row].file : keys_[row].occurrences;
    }
    // No column reports these kinds, so these getters are not reached by a reader that follows
    // kind.
    double decimal(std::size_t, std::size_t) const override { throw std::logic_error("no decimal cell"); }
    DateTime datetime(std::size_t, std::size_t) const override { throw std::logic_error("no date-time cell"); }
    bool boolean(std::size_t, std::size_t) const override { throw std::logic_error("no boolean cell"); }

private:
    const ReportSide& side1_;
    const ReportSide& side2_;
    std::vector<RepeatedKey> keys_;
    StringPool rows_;
};

// ---- building --------------------------------------------------------------------------

// The number of rows of each key group of `index`.
std::vector<std::uint32_t> group_sizes(const KeyIndex& index, std::size_t rows) {
    // Counts the rows of each group in one pass. Example: keys a, b, a give sizes [2, 1].
    std::vector<std::uint32_t> sizes(index.group_count(), 0);
    for (std::size_t r = 0; r < rows; ++r) ++sizes[index.group_of_row(r)];
    return sizes;
}

// Labels in both tables, in file 1's order, the key columns of both files left out.
std::vector<ComparedColumn> compared_columns(const ReportSide& side1, const ReportSide& side2) {
    // A label that is a key column in either file is left out of the comparison on both sides.
    std::unordered_set<std::string> keys;
    for (const auto& l : key_labels(side1)) keys.insert(l);
    for (const auto& l : key_labels(side2)) keys.insert(l);
    std::vector<ComparedColumn> compared;
    for (std::size_t c1 = 0; c1 < side1.table->column_count(); ++c1) {
        const std::string label(side1.table->column_label(c1));
        if (keys.contains(label)) continue;
        // Each file-1 column is paired with the first file-2 column that has the same label, so
        // the search costs columns1 × columns2 label checks.
        for (std::size_t c2 = 0; c2 < side2.table->column_count(); ++c2) {
            if (side2.table->column_label(c2) == label) {
                compared.push_back({c1, c2, label});
                break;
            }
        }
    }
    return compared;
}

// Labels of `side` that the other table does not have, key columns left out.
std::vector<std::string> columns_only_in(const ReportSide& side, const ReportSide& other) {
    // The skip set holds every label of the other table plus the key labels of both files, so only
    // non-key labels unique to `side` remain.
    std::unordered_set<std::string> skip;
    for (std::size_t c = 0; c < other.table->column_count(); ++c) skip.emplace(other.table->column_label(c));
    for (const auto& l : key_labels(side)) skip.insert(l);
    for (const auto& l : key_labels(other)) skip.insert(l);
    std::vector<std::string> only;
    for (std::size_t c = 0; c < side.table->column_count(); ++c) {
        std::string label(side.table->column_label(c));
        if (!skip.contains(label)) only.push_back(std::move(label));
    }
    return only;
}

// "2, 5, 9": the sheet rows (header = 1) of one repeated key.
std::string sheet_rows_text(const std::vector<std::uint32_t>& rows) {
    // Each number takes at least 3 characters with its ", ": more than this
    // many never fit a cell, so the rest are only counted.
    const std::size_t spelled = std::min<std::size_t>(rows.size(), kMaxCellTextLength / 3 + 1);
    std::vector<std::string> numbers;
    numbers.reserve(spelled);
    // +2 turns a 0-based data row into a sheet row: one for 1-based numbering and one for the
    // header, so row 0 prints as "2". The sum is widened to 64 bits so that it cannot wrap.
    for (std::size_t i = 0; i < spelled; ++i) numbers.push_back(std::to_string(std::uint64_t{rows[i]} + 2));
    // Passing the full row count makes the rows left unspelled show up in the note.
    return listed_in_a_cell(numbers, rows.size());
}

// The repeated keys of one file, in the order of their first row, with the
// text of their rows appended to `rows_texts`.
void collect_repeated(const ReportSide& side, const KeyIndex& index, const std::vector<std::uint32_t>& sizes,
                      std::uint8_t file, std::vector<RepeatedKey>& out, StringPool& rows_texts) {
    // Rows of the repeated groups only, grouped; groups are numbered in order of first row.
    std::vector<std::uint32_t> slot(sizes.size(), kNone);
    std::vector<std::vector<std::uint32_t>> rows;
    for (std::uint32_t g = 0; g < sizes.size(); ++g) {
        if (sizes[g] < 2) continue;
        slot[g] = static_cast<std::uint32_t>(rows.size());
        rows.emplace_back();
        rows.back().reserve(sizes[g]);
    }
    // One pass over all rows fills each repeated group in ascending row order, so front() is the
    // key's first row.
    for (std::size_t r = 0; r < side.keys.size(); ++r) {
        const std::uint32_t s = slot[index.group_of_row(r)];
        if (s != kNone) rows[s].push_back(static_cast<std::uint32_t>(r));
    }
    for (auto& group : rows) {
        out.push_back({file, group.front(), static_cast<std::uint32_t>(group.size())});
        rows_texts.add(sheet_rows_text(group));
        // Releases each group's storage once its text is in the pool, so large groups are not all
        // held at once.
        std::vector<std::uint32_t>().swap(group);
    }
}

// Counts go into the sheet as whole-number cells.
CellValue count_value(std::uint64_t n) { return static_cast<std::int64_t>(n); }

// For example, key columns Codice and Anno give "Codice + Anno".
std::string key_columns_text(const ReportSide& side) { return joined(key_labels(side), " + "); }

}  // namespace

DifferenceReport::~DifferenceReport() = default;

// Sheet order in the workbook. Each entry points to a sheet owned by this report and is valid only
// while the report lives.
std::vector<WorkbookSheet> DifferenceReport::sheets() const {
    return {{kSummarySheet, summary_.get()},
            {kChangedSheet, changed_.get()},
            {kOnlyInFile1Sheet, only1_.get()},
            {kOnlyInFile2Sheet, only2_.get()},
            {kRepeatedKeysSheet, repeated_.get()}};
}

// Lists the enabled rules in a fixed order joined by "; ", or gives "nessuna" when none is on. For
// example, strip_spaces with lowercase gives "rimuovi spazi iniziali/finali; converti in
// minuscolo".
std::string describe_key_rules(const KeyOptions& rules) {
    std::vector<std::string> parts;
    if (rules.strip_spaces) parts.emplace_back("rimuovi spazi iniziali/finali");
    if (rules.remove_internal_spaces) parts.emplace_back("rimuovi tutti gli spazi interni");
    if (rules.lowercase) parts.emplace_back("converti in minuscolo");
    if (rules.uppercase) parts.emplace_back("converti in maiuscolo");
    if (rules.regex_enabled)
        parts.push_back("espressione regolare \"" + rules.regex_pattern + "\" sostituita con \"" + rules.regex_repl +
                        "\"");
    return parts.empty() ? "nessuna" : joined(parts, "; ");
}

std::unique_ptr<DifferenceReport> build_difference_report(ReportSide file1, ReportSide file2,
                                                          const ReportContext& context) {
    // Checks the preconditions before anything is built: both tables, at least one key column
    // each, and exactly one key per table row.
    if (!file1.table || !file2.table || file1.keys.size() != file1.table->row_count() ||
        file2.keys.size() != file2.table->row_count() || file1.key_columns.empty() || file2.key_columns.empty()) {
        throw std::invalid_argument("build_difference_report: a table, its key columns and one key per row are required");
    }
    std::unique_ptr<DifferenceReport> report(new DifferenceReport());
    // The sides are moved into the report first and s1/s2 refer to those stored copies, because
    // every sheet keeps references to them.
    report->side1_ = std::move(file1);
    report->side2_ = std::move(file2);
    const ReportSide& s1 = report->side1_;
    const ReportSide& s2 = report->side2_;
    const TableView& t1 = *s1.table;
    const TableView& t2 = *s2.table;
    ReportCounts& n = report->counts_;
    n.rows1 = t1.row_count();
    n.rows2 = t2.row_count();

    const KeyIndex index1(s1.keys), index2(s2.keys);
    const std::vector<std::uint32_t> sizes1 = group_sizes(index1, s1.keys.size());
    const std::vector<std::uint32_t> sizes2 = group_sizes(index2, s2.keys.size());
    const LargeVector<std::uint32_t> partner1 = index2.find_all(s1.keys);  // file 2's group of each row of file 1
    // File 1's group of each row of file 2.
    const LargeVector<std::uint32_t> partner2 = index1.find_all(s2.keys);

    // Rows of one file alone.
    std::vector<std::uint32_t> only1, only2;
    // A row is only in one file when the other file has no group with its key.
    for (std::size_t r = 0; r < partner1.size(); ++r)
        if (partner1[r] == kNone) only1.push_back(static_cast<std::uint32_t>(r));
    for (std::size_t r = 0; r < partner2.size(); ++r)
        if (partner2[r] == kNone) only2.push_back(static_cast<std::uint32_t>(r));
    n.rows_only_in_file1 = only1.size();
    n.rows_only_in_file2 = only2.size();

    // Keys in both files: compared when each file holds them once.
    std::vector<ComparedColumn> compared = compared_columns(s1, s2);
    std::vector<std::uint64_t> changes_per_column(compared.size(), 0);
    ChangedRows changed;
    std::vector<std::string> changed_names;
    // A key shared by both files is met once for each of its file-1 rows. The first_of_key test
    // counts a repeated shared key once; for example, a key held twice in file 1 and once in file
    // 2 adds 1 to repeated_in_both, and its rows are not compared.
    for (std::size_t r1 = 0; r1 < partner1.size(); ++r1) {
        const std::uint32_t g2 = partner1[r1];
        if (g2 == kNone) continue;
        const std::uint32_t g1 = index1.group_of_row(r1);
        const bool first_of_key = index1.first_row(g1) == r1;
        if (sizes1[g1] != 1 || sizes2[g2] != 1) {
            if (first_of_key) ++n.repeated_in_both;
            continue;
        }
        // The group holds exactly one row here, so its first row is the partner.
        const std::uint32_t r2 = index2.first_row(g2);
        changed_names.clear();
        const std::size_t before = changed.changed_columns.size();
        for (std::size_t k = 0; k < compared.size(); ++k) {
            if (same_cell(t1, r1, compared[k].col1, t2, r2, compared[k].col2)) continue;
            changed.changed_columns.push_back(static_cast<std::uint32_t>(k));
            changed_names.push_back(compared[k].label);
            ++changes_per_column[k];
        }
        // Nothing was appended for this pair, so its key counts as unchanged and adds no row.
        if (changed.changed_columns.size() == before) {
            ++n.unchanged_keys;
            continue;
        }
        changed.row1.push_back(static_cast<std::uint32_t>(r1));
        changed.row2.push_back(r2);
        // Closes this row's range, keeping changes_start one entry longer than row1.
        changed.changes_start.push_back(static_cast<std::uint32_t>(changed.changed_columns.size()));
        changed.changed_labels.add(listed_in_a_cell(changed_names));
    }
    n.changed_keys = changed.row1.size();
    // Each shared key falls into exactly one of the three counts, so their sum is the number of
    // keys found in both files.
    n.keys_in_both = n.unchanged_keys + n.changed_keys + n.repeated_in_both;

    // Repeated keys of each file.
    std::vector<RepeatedKey> repeated;
    StringPool repeated_rows;
    collect_repeated(s1, index1, sizes1, 1, repeated, repeated_rows);
    // Both files append to the same list, so file 2's count is how much the list grew.
    n.repeated_keys1 = repeated.size();
    collect_repeated(s2, index2, sizes2, 2, repeated, repeated_rows);
    n.repeated_keys2 = repeated.size() - n.repeated_keys1;

    auto summary = std::make_unique<SummarySheet>();
    std::vector<std::string> compared_labels;
    for (const auto& c : compared) compared_labels.push_back(c.label);
    summary->add("File 1", context.file1_path);
    summary->add("Foglio File 1", context.sheet1);
    summary->add("Colonna chiave File 1", key_columns_text(s1));
    summary->add("File 2", context.file2_path);
    summary->add("Foglio File 2", context.sheet2);
    summary->add("Colonna chiave File 2", key_columns_text(s2));
    summary->add("Regole File 1", describe_key_rules(context.rules1));
    summary->add("Regole File 2", describe_key_rules(context.rules2));
    // Wrapped in std::string so that the value is text; a bare literal could convert to
    // CellValue's bool alternative.
    summary->add("Ignora maiuscole/minuscole", std::string(context.case_insensitive ? "sì" : "no"));
    summary->add("Righe File 1", count_value(n.rows1));
    summary->add("Righe File 2", count_value(n.rows2));
    summary->add("Chiavi in entrambi i file", count_value(n.keys_in_both));
    summary->add("Chiavi invariate", count_value(n.unchanged_keys));
    summary->add("Chiavi modificate", count_value(n.changed_keys));
    summary->add("Chiavi ripetute presenti in entrambi i file (non confrontate)", count_value(n.repeated_in_both));
    summary->add("Righe solo nel File 1", count_value(n.rows_only_in_file1));
    summary->add("Righe solo nel File 2", count_value(n.rows_only_in_file2));
    summary->add("Chiavi ripetute nel File 1", count_value(n.repeated_keys1));
    summary->add("Chiavi ripetute nel File 2", count_value(n.repeated_keys2));
    summary->add("Colonne confrontate", listed_in_a_cell(compared_labels));
    summary->add("Colonne solo nel File 1", listed_in_a_cell(columns_only_in(s1, s2)));
    summary->add("Colonne solo nel File 2", listed_in_a_cell(columns_only_in(s2, s1)));
    // One line per compared column, in comparison order, even when the count is zero.
    for (std::size_t k = 0; k < compared.size(); ++k)
        summary->add("Modifiche in " + compared[k].label, count_value(changes_per_column[k]));

    // The summary has already read `compared` for its labels and counts; only now is it moved into
    // the changed sheet, so this order must stay.
    report->summary_ = std::move(summary);
    report->changed_ = std::make_unique<ChangedSheet>(s1, s2, std::move(compared), std::move(changed));
    report->only1_ = std::make_unique<RowsSheet>(s1, std::move(only1));
    report->only2_ = std::make_unique<RowsSheet>(s2, std::move(only2));
    report->repeated_ = std::make_unique<RepeatedSheet>(s1, s2, std::move(repeated), std::move(repeated_rows));
    return report;
}

}  // namespace brelvo
