/*
 * Builds the comparison result from two tables and their derived key columns. For a matched
 * output, build_result keeps the rows of one file whose key is, or is not, found in a KeyIndex of
 * the other file's keys. For a join, join_rows pairs rows through a grouped index of the other
 * side, counting the total before it fills anything. The chosen rows are held as row-number lists,
 * with kNone for a missing side, and each result column records its source: a file column, the key
 * or the merge origin. The ComparisonResult accessors therefore read cells straight from the
 * source tables. The SheetTable overload runs derive_run_keys, reporting each step through the
 * hooks, before it builds.
 */
#include "compare/comparison.hpp"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "compare/compare_messages.hpp"
#include "compare/key_index.hpp"
#include "compare/validation.hpp"
#include "workbook/failure.hpp"

namespace brelvo {
namespace {

constexpr std::uint32_t kNone = ComparisonResult::kNoRow;

// The values of a join's "_merge" column.
constexpr std::string_view kMergeBoth = "both", kMergeLeftOnly = "left_only", kMergeRightOnly = "right_only";

void check_fits_worksheet(std::uint64_t rows) {
    if (rows <= kWorksheetMaxDataRows) return;
    // Throws before any row list is stored, so an oversized result never reaches the output.
    throw Failure(result_too_big_message(rows, kWorksheetMaxDataRows));
}

// Which rows of a join survive the condition's filter on `_merge`. Under
// equality only the pairs ("both") remain, whatever the join kind; under
// inequality the pairs go and the join kind decides which unpartnered rows
// there were to keep; with no filter the join kind alone decides.
struct JoinSelection {
    bool pairs, left_only, right_only;
};
// Examples: Different with Left keeps only file-1 rows without a partner; Different with Inner
// keeps nothing; All with Inner keeps only pairs.
JoinSelection join_selection(CompareMode condition, JoinMode kind) {
    const bool left = kind == JoinMode::Left || kind == JoinMode::Outer;
    const bool right = kind == JoinMode::Right || kind == JoinMode::Outer;
    switch (condition) {
        case CompareMode::Equal: return {true, false, false};
        case CompareMode::Different: return {false, left, right};
        case CompareMode::All: break;
    }
    return {true, left, right};
}

/// The rows of a join, as two parallel lists of row numbers (kNone where a
/// side is missing): each row of the leading side in sheet order followed
/// by its partners on the other side in their sheet order, then the other
/// side's rows without a partner.
struct JoinRows {
    LargeVector<std::uint32_t> lead, other;
};

JoinRows join_rows(const KeyColumn& lead_keys, const KeyColumn& other_keys, bool pairs, bool lead_only,
                   bool other_only) {
    // Hash join: the other side's rows grouped by key, each group in sheet order.
    const KeyIndex index(other_keys);
    const std::uint32_t groups = index.group_count();
    LargeVector<std::uint32_t> group_start(static_cast<std::size_t>(groups) + 1, 0);
    // The counts are shifted by one, so after the prefix sum group_start[g] and group_start[g + 1]
    // bound group g. Other keys a, b, a give counts [0,2,1], sums [0,2,3] and group_rows [0,2,1].
    for (std::size_t r = 0; r < other_keys.size(); ++r) ++group_start[index.group_of_row(r) + 1];
    for (std::uint32_t g = 0; g < groups; ++g) group_start[g + 1] += group_start[g];
    LargeVector<std::uint32_t> group_rows(other_keys.size());
    {
        // One write cursor per group, starting at the group's offset; visiting rows in sheet order
        // keeps each group in sheet order.
        LargeVector<std::uint32_t> fill(group_start.begin(), group_start.end() - 1);
        for (std::size_t r = 0; r < other_keys.size(); ++r)
            group_rows[fill[index.group_of_row(r)]++] = static_cast<std::uint32_t>(r);
    }

    // Count first: a join can grow as the product of repeated keys.
    const LargeVector<std::uint32_t> partner_group = index.find_all(lead_keys);
    std::vector<bool> group_paired(groups, false);
    std::uint64_t paired = 0, lead_alone = 0, other_alone = 0;
    for (std::size_t r = 0; r < lead_keys.size(); ++r) {
        const std::uint32_t g = partner_group[r];
        if (g == KeyIndex::npos) {
            ++lead_alone;
        } else {
            // Each lead row pairs with every row of its group: two lead rows and three other rows
            // sharing one key give six rows. uint64 sums keep that product from wrapping before
            // the check.
            paired += group_start[g + 1] - group_start[g];
            group_paired[g] = true;
        }
    }
    for (std::uint32_t g = 0; g < groups; ++g) {
        // A group that no lead row matched contributes all of its rows as unpartnered.
        if (!group_paired[g]) other_alone += group_start[g + 1] - group_start[g];
    }
    const std::uint64_t total =
        (pairs ? paired : 0) + (lead_only ? lead_alone : 0) + (other_only ? other_alone : 0);
    // Checked before reserving, so an oversized join throws instead of allocating.
    check_fits_worksheet(total);

    JoinRows rows;
    rows.lead.reserve(total);
    rows.other.reserve(total);
    // Unpartnered lead rows stay in place among the pairs, in lead sheet order.
    for (std::size_t r = 0; r < lead_keys.size(); ++r) {
        const std::uint32_t g = partner_group[r];
        if (g == KeyIndex::npos) {
            if (lead_only) {
                rows.lead.push_back(static_cast<std::uint32_t>(r));
                rows.other.push_back(kNone);
            }
        } else if (pairs) {
            for (std::uint32_t i = group_start[g]; i < group_start[g + 1]; ++i) {
                rows.lead.push_back(static_cast<std::uint32_t>(r));
                rows.other.push_back(group_rows[i]);
            }
        }
    }
    // Unpartnered rows of the other side come last, in their own sheet order.
    if (other_only) {
        for (std::size_t r = 0; r < other_keys.size(); ++r) {
            if (!group_paired[index.group_of_row(r)]) {
                rows.lead.push_back(kNone);
                rows.other.push_back(static_cast<std::uint32_t>(r));
            }
        }
    }
    return rows;
}

std::vector<std::string> labels_of(const TableView& t) {
    std::vector<std::string> labels;
    labels.reserve(t.column_count());
    for (std::size_t c = 0; c < t.column_count(); ++c) labels.emplace_back(t.column_label(c));
    return labels;
}

}  // namespace

// ---- parsing and labels --------------------------------------------------------

CompareMode parse_compare_mode(const std::string& text) {
    // Only these exact lower-case strings are accepted; any other text throws Failure naming it.
    if (text == "equal") return CompareMode::Equal;
    if (text == "different") return CompareMode::Different;
    if (text == "all") return CompareMode::All;
    throw Failure(unknown_compare_mode_message(text));
}

OutputMode parse_output_mode(const std::string& text) {
    if (text == "matched_file1") return OutputMode::MatchedFile1;
    if (text == "matched_file2") return OutputMode::MatchedFile2;
    if (text == "joined") return OutputMode::Joined;
    if (text == "differences") return OutputMode::Differences;
    throw Failure(unknown_output_mode_message(text));
}

JoinMode parse_join_mode(const std::string& text) {
    if (text == "left") return JoinMode::Left;
    if (text == "right") return JoinMode::Right;
    if (text == "inner") return JoinMode::Inner;
    if (text == "outer") return JoinMode::Outer;
    throw Failure(unknown_join_mode_message(text));
}

const char* condition_label(CompareMode mode) {
    switch (mode) {
        case CompareMode::Equal: return "uguaglianza";
        case CompareMode::Different: return "disuguaglianza";
        case CompareMode::All: break;
    }
    // Covers All as well as any value outside the listed cases.
    return "nessun filtro";
}

void make_labels_unique(std::vector<std::string>& labels, const std::vector<std::size_t>& reserved_positions) {
    std::vector<bool> fixed(labels.size(), false);
    std::unordered_set<std::string> used;
    // Reserved positions keep their labels and claim them first, so a file column that shares the
    // key or merge label is the one renamed.
    for (std::size_t p : reserved_positions) {
        fixed[p] = true;
        used.insert(labels[p]);
    }
    // A new name must not take a label that a later column holds as it is.
    const std::unordered_set<std::string> wanted(labels.begin(), labels.end());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (fixed[i]) continue;
        // The first occurrence of a label not yet claimed keeps it as it is.
        if (used.insert(labels[i]).second) continue;
        // Tries suffixes from 2 upward, skipping names already used or held by any original label:
        // ["A","A","A (2)"] becomes "A","A (3)","A (2)".
        for (std::size_t k = 2;; ++k) {
            std::string candidate = labels[i] + " (" + std::to_string(k) + ")";
            if (!used.contains(candidate) && !wanted.contains(candidate)) {
                labels[i] = std::move(candidate);
                used.insert(labels[i]);
                break;
            }
        }
    }
}

// ---- the result view -------------------------------------------------------------

std::string_view ComparisonResult::key(std::size_t row) const {
    const std::uint32_t l = file1_row(row);
    // The key comes from the file-1 row when there is one, otherwise from the file-2 row.
    return l != kNone ? keys1_[l] : keys2_[file2_row(row)];
}

std::string_view ComparisonResult::merge(std::size_t row) const {
    if (file1_row(row) == kNone) return kMergeRightOnly;
    if (file2_row(row) == kNone) return kMergeLeftOnly;
    return kMergeBoth;
}

std::pair<const TableView*, std::size_t> ComparisonResult::cell_source(std::size_t row, const Column& c) const {
    // Returns a null table for the side this row lacks.
    const std::uint32_t r = c.source == Source::File1 ? file1_row(row) : file2_row(row);
    if (r == kNone) return {nullptr, 0};
    return {c.source == Source::File1 ? table1_ : table2_, r};
}

CellKind ComparisonResult::kind(std::size_t row, std::size_t col) const {
    const Column& c = columns_[col];
    // Key and merge columns always hold text.
    if (c.source == Source::Key || c.source == Source::Merge) return CellKind::Text;
    const auto [table, r] = cell_source(row, c);
    // A missing side reads as Empty, so callers ask for text, whole, decimal, datetime or boolean
    // only where kind reports that kind.
    return table ? table->kind(r, c.col) : CellKind::Empty;
}

std::string_view ComparisonResult::text(std::size_t row, std::size_t col) const {
    const Column& c = columns_[col];
    if (c.source == Source::Key) return key(row);
    if (c.source == Source::Merge) return merge(row);
    const auto [table, r] = cell_source(row, c);
    // table is null when the row lacks this side; only reached for cells whose kind reported Text.
    return table->text(r, c.col);
}

std::optional<std::size_t> ComparisonResult::longest_text() const {
    const std::optional<std::size_t> longest1 = table1_->longest_text(), longest2 = table2_->longest_text();
    // When either source cannot tell its longest text, neither can the result.
    if (!longest1 || !longest2) return std::nullopt;
    // Key texts and merge values are included because their columns hold them as well.
    return std::max({*longest1, *longest2, keys1_.longest(), keys2_.longest(), kMergeBoth.size(), kMergeLeftOnly.size(),
                     kMergeRightOnly.size()});
}

std::int64_t ComparisonResult::whole(std::size_t row, std::size_t col) const {
    const auto [table, r] = cell_source(row, columns_[col]);
    return table->whole(r, columns_[col].col);
}
double ComparisonResult::decimal(std::size_t row, std::size_t col) const {
    const auto [table, r] = cell_source(row, columns_[col]);
    return table->decimal(r, columns_[col].col);
}
DateTime ComparisonResult::datetime(std::size_t row, std::size_t col) const {
    const auto [table, r] = cell_source(row, columns_[col]);
    return table->datetime(r, columns_[col].col);
}
bool ComparisonResult::boolean(std::size_t row, std::size_t col) const {
    const auto [table, r] = cell_source(row, columns_[col]);
    return table->boolean(r, columns_[col].col);
}

FormatId ComparisonResult::number_format(std::size_t row, std::size_t col) const {
    const Column& c = columns_[col];
    if (c.source == Source::Key || c.source == Source::Merge) return kNoFormat;
    const auto [table, r] = cell_source(row, c);
    if (!table) return kNoFormat;
    const FormatId id = table->number_format(r, c.col);
    // File-2 format ids pass through formats_.from_second; file-1 ids are used as they are.
    return c.source == Source::File1 ? id : formats_.from_second(id);
}

std::optional<FormatId> ComparisonResult::column_number_format(std::size_t col) const {
    const Column& c = columns_[col];
    // Key and merge columns report kNoFormat as a known column format, not as an unknown one.
    if (c.source == Source::Key || c.source == Source::Merge) return kNoFormat;
    const std::optional<FormatId> id = (c.source == Source::File1 ? table1_ : table2_)->column_number_format(c.col);
    if (!id || c.source == Source::File1) return id;
    return formats_.from_second(*id);
}

// ---- building -----------------------------------------------------------------------

std::unique_ptr<ComparisonResult> build_result(const TableView& table1, KeyColumn keys1, const TableView& table2,
                                               KeyColumn keys2, const RunSettings& settings) {
    // Each table row needs exactly one key, and both key columns must have the same number of
    // parts.
    if (keys1.size() != table1.row_count() || keys2.size() != table2.row_count()) {
        throw std::invalid_argument("build_result: one key per table row is required");
    }
    if (keys1.part_count() != keys2.part_count()) {
        throw std::invalid_argument("build_result: keys of the same number of parts are required");
    }
    if (settings.output_mode == OutputMode::Differences) {
        throw std::invalid_argument("build_result: the change report is built by build_difference_report");
    }
    std::unique_ptr<ComparisonResult> result(
        new ComparisonResult(table1, std::move(keys1), table2, std::move(keys2)));
    ComparisonResult& res = *result;
    const KeyColumn& k1 = res.keys1_;
    const KeyColumn& k2 = res.keys2_;
    using Source = ComparisonResult::Source;
    std::vector<std::string> labels;
    std::vector<std::size_t> reserved;

    if (settings.output_mode != OutputMode::Joined) {
        // Rows of one file whose key is (or is not) among the other file's
        // keys, or all of them.
        const bool first = settings.output_mode == OutputMode::MatchedFile1;
        const TableView& own = first ? table1 : table2;
        const KeyColumn& own_keys = first ? k1 : k2;
        LargeVector<std::uint32_t> rows;
        // All keeps every row in sheet order without building an index.
        if (settings.compare_mode == CompareMode::All) {
            rows.resize(own_keys.size());
            for (std::size_t r = 0; r < rows.size(); ++r) rows[r] = static_cast<std::uint32_t>(r);
        } else {
            const bool equal = settings.compare_mode == CompareMode::Equal;
            const KeyIndex other(first ? k2 : k1);
            const LargeVector<std::uint32_t> found = other.find_all(own_keys);
            for (std::size_t r = 0; r < own_keys.size(); ++r) {
                // A row is kept when whether its key was found agrees with the mode: Equal keeps
                // rows whose key the other file has, Different keeps the rest.
                if ((found[r] != KeyIndex::npos) == equal) rows.push_back(static_cast<std::uint32_t>(r));
            }
        }
        check_fits_worksheet(rows.size());
        res.rows_ = rows.size();
        (first ? res.left_ : res.right_) = std::move(rows);
        labels = labels_of(own);
        for (std::size_t c = 0; c < own.column_count(); ++c) {
            res.columns_.push_back({first ? Source::File1 : Source::File2, c, {}});
        }
        // The processed key column goes last and its label is reserved.
        reserved.push_back(labels.size());
        labels.emplace_back(kProcessedKeyLabel);
        res.columns_.push_back({Source::Key, 0, {}});
    } else {
        const JoinSelection keep = join_selection(settings.compare_mode, settings.join_mode);
        // Every row of file 2 is the list a right join is asked for: it
        // leads, in its own order. Otherwise file 1 leads.
        const bool file2_leads =
            settings.compare_mode == CompareMode::All && settings.join_mode == JoinMode::Right;
        // The side flags are swapped along with the lead, so each still selects the rows of the
        // file it names.
        JoinRows rows = file2_leads ? join_rows(k2, k1, keep.pairs, keep.right_only, keep.left_only)
                                    : join_rows(k1, k2, keep.pairs, keep.left_only, keep.right_only);
        // Undoes the swap, so left_ always lists file-1 rows and right_ file-2 rows.
        res.left_ = std::move(file2_leads ? rows.other : rows.lead);
        res.right_ = std::move(file2_leads ? rows.lead : rows.other);
        res.rows_ = res.left_.size();

        // Columns: the key, file 1's columns each followed by its file-2
        // twin, file 2's other columns, the origin.
        const std::vector<std::string> labels1 = labels_of(table1);
        const std::vector<std::string> labels2 = labels_of(table2);
        // A read sheet's labels are unique; should a table repeat one, each
        // file-2 column still follows one file-1 column at most.
        std::unordered_map<std::string_view, std::size_t> column2_of;
        // emplace keeps the first file-2 column when a label repeats.
        for (std::size_t c = 0; c < labels2.size(); ++c) column2_of.emplace(labels2[c], c);
        std::vector<bool> twinned(labels2.size(), false);
        reserved.push_back(labels.size());
        labels.emplace_back(kProcessedKeyLabel);
        res.columns_.push_back({Source::Key, 0, {}});
        for (std::size_t c = 0; c < labels1.size(); ++c) {
            const auto twin = column2_of.find(labels1[c]);
            const bool shared = twin != column2_of.end();
            // A label present in both files gets "_file1", and its file-2 twin follows at once
            // with "_file2".
            labels.push_back(shared ? labels1[c] + "_file1" : labels1[c]);
            res.columns_.push_back({Source::File1, c, {}});
            // twinned stops a file-2 column from following a second file-1 column with the same
            // label.
            if (!shared || twinned[twin->second]) continue;
            labels.push_back(labels2[twin->second] + "_file2");
            res.columns_.push_back({Source::File2, twin->second, {}});
            twinned[twin->second] = true;
        }
        const std::unordered_set<std::string_view> set1(labels1.begin(), labels1.end());
        for (std::size_t c = 0; c < labels2.size(); ++c) {
            if (twinned[c]) continue;
            // The remaining file-2 columns take "_file2" only when file 1 has the label too, which
            // here happens only for a repeated file-2 label.
            labels.push_back(set1.contains(labels2[c]) ? labels2[c] + "_file2" : labels2[c]);
            res.columns_.push_back({Source::File2, c, {}});
        }
        reserved.push_back(labels.size());
        labels.emplace_back(kMergeLabel);
        res.columns_.push_back({Source::Merge, 0, {}});
    }

    // Settles any remaining clash, such as a file column already named "X_file1", without renaming
    // the key or merge columns.
    make_labels_unique(labels, reserved);
    for (std::size_t c = 0; c < labels.size(); ++c) res.columns_[c].label = std::move(labels[c]);
    return result;
}

RunKeys derive_run_keys(const SheetTable& table1, const KeyLabels& columns1, const SheetTable& table2,
                        const KeyLabels& columns2, RunSettings settings, const RunHooks& hooks) {
    // Refused before any key is derived.
    if (columns1.size() != columns2.size()) throw ValidationError(kDifferentKeyCountsMessage);
    const auto starting = [&](RunStep step) {
        if (hooks.on_step) hooks.on_step(step);
    };
    starting(RunStep::KeysOfFile1);
    // File 1's keys are derived before file 2's, and on_step reports each step just before it
    // starts.
    KeyColumn keys1 = derive_keys(table1, columns1, 1, settings.file1, settings.case_insensitive);
    starting(RunStep::KeysOfFile2);
    KeyColumn keys2 = derive_keys(table2, columns2, 2, settings.file2, settings.case_insensitive);
    starting(RunStep::Choices);
    // choose may change the settings after both key columns exist and before the result is built;
    // the returned settings carry its changes.
    if (hooks.choose) hooks.choose(settings);
    return RunKeys{std::move(keys1), std::move(keys2), std::move(settings)};
}

std::unique_ptr<ComparisonResult> build_result(const SheetTable& table1, const KeyLabels& columns1,
                                               const SheetTable& table2, const KeyLabels& columns2,
                                               RunSettings settings, const RunHooks& hooks) {
    RunKeys run = derive_run_keys(table1, columns1, table2, columns2, std::move(settings), hooks);
    if (hooks.on_step) hooks.on_step(RunStep::Result);
    // Builds with the settings as returned, including any changes made by choose.
    return build_result(table1, std::move(run.keys1), table2, std::move(run.keys2), run.settings);
}

}  // namespace brelvo
