#pragma once
// The comparison run: keys of both files, the condition, and the result
// table in one of three shapes, ready for the writer.
//
// A result is a view: it holds the two derived key columns and, per result
// row, the row of file 1 and/or file 2 it shows, and reads every other cell
// from the stored tables on demand. No table is copied or changed.
//
// The key of a row is that of its key columns (one to three per file); a
// key of several columns is written as its parts joined by " | ".
//
// Conditions: "equal" keeps the rows whose key the other file has (in a
// join: the pairs), "different" those whose key it lacks (in a join: the
// rows without a partner), "all" every row (in a join: every row its kind
// gives, the lookup a left join is for).
//
// Shapes and their columns:
//   matched_file1 / matched_file2: every column of that file in order, then
//     `brelvo_processed_key`; the qualifying rows in sheet order.
//   joined: `brelvo_processed_key` (the row's key, from whichever side the
//     row has), then file 1's columns in order, each column whose label file
//     2 also has followed at once by its file-2 twin, so that the two values
//     to compare stand side by side; then file 2's other columns in order;
//     then `_merge` ("both", "left_only" or "right_only"). A label present in
//     both files gets "_file1" on file 1's side and "_file2" on file 2's
//     side. Rows: each row of file 1 in sheet order, followed by its partners
//     in file 2's sheet order (one output row per pair); then the rows of
//     file 2 without a partner, in sheet order. A right join of every row
//     follows file 2 instead: each row of file 2 in sheet order, followed by
//     its partners in file 1's sheet order. The cells of a missing side are
//     empty.
// Labels are always unique: `brelvo_processed_key` and `_merge` keep their
// names; any other label that repeats an earlier one (or one of those two)
// gets " (2)", " (3)", ... (the first free number) appended, as repeated
// header labels do when a sheet is read.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compare/keys.hpp"
#include "workbook/cells/sheet_limits.hpp"
#include "workbook/sheet_table.hpp"
#include "workbook/table/large_block_allocator.hpp"
#include "workbook/table/table_view.hpp"

namespace brelvo {

enum class CompareMode { Equal, Different, All };              // "equal", "different", "all"
/// "matched_file1", "matched_file2", "joined", "differences" (the change
/// report of difference_report.hpp, a workbook of its own, not built here)
enum class OutputMode { MatchedFile1, MatchedFile2, Joined, Differences };
enum class JoinMode { Left, Right, Inner, Outer };             // "left", "right", "inner", "outer"

/// Parse the stored choice texts of the form; unknown texts throw Failure.
CompareMode parse_compare_mode(const std::string& text);
OutputMode parse_output_mode(const std::string& text);
JoinMode parse_join_mode(const std::string& text);

/// The label of the condition in the log: "uguaglianza", "disuguaglianza"
/// or "nessun filtro".
const char* condition_label(CompareMode mode);

/// Label of the key column in every result.
inline constexpr const char* kProcessedKeyLabel = "brelvo_processed_key";
/// Label of the origin column of a joined result.
inline constexpr const char* kMergeLabel = "_merge";

/// The options of a run, read from the form at the moment of the click.
struct RunSettings {
    KeyOptions file1;
    KeyOptions file2;
    bool case_insensitive = true;
    CompareMode compare_mode = CompareMode::Equal;
    OutputMode output_mode = OutputMode::MatchedFile1;
    JoinMode join_mode = JoinMode::Left;
};

/// The result of a run, as a table the writer can write directly. It refers
/// to the two tables it was built from, which must outlive it.
class ComparisonResult final : public TableView {
public:
    std::size_t row_count() const override { return rows_; }
    std::size_t column_count() const override { return columns_.size(); }
    std::string_view column_label(std::size_t col) const override { return columns_[col].label; }
    CellKind kind(std::size_t row, std::size_t col) const override;
    std::string_view text(std::size_t row, std::size_t col) const override;
    std::int64_t whole(std::size_t row, std::size_t col) const override;
    double decimal(std::size_t row, std::size_t col) const override;
    DateTime datetime(std::size_t row, std::size_t col) const override;
    bool boolean(std::size_t row, std::size_t col) const override;
    /// The number formats of the cells shown from both files.
    const NumberFormats& number_formats() const override { return formats_.formats(); }
    FormatId number_format(std::size_t row, std::size_t col) const override;
    std::optional<FormatId> column_number_format(std::size_t col) const override;
    /// The longest of both files' texts, the keys and the "_merge" values.
    std::optional<std::size_t> longest_text() const override;

    /// The row of file 1 (or of file 2) that result row `row` shows, or
    /// KeyIndex::npos-like `kNoRow` when that side is missing.
    static constexpr std::uint32_t kNoRow = UINT32_MAX;
    std::uint32_t file1_row(std::size_t row) const { return left_.empty() ? kNoRow : left_[row]; }
    std::uint32_t file2_row(std::size_t row) const { return right_.empty() ? kNoRow : right_[row]; }

private:
    enum class Source : std::uint8_t { File1, File2, Key, Merge };
    struct Column {
        Source source;
        std::size_t col;  // column of the source table (File1, File2)
        std::string label;
    };

    ComparisonResult(const TableView& table1, KeyColumn keys1, const TableView& table2, KeyColumn keys2)
        : table1_(&table1),
          table2_(&table2),
          keys1_(std::move(keys1)),
          keys2_(std::move(keys2)),
          formats_(table1.number_formats(), table2.number_formats()) {}
    std::string_view key(std::size_t row) const;
    std::string_view merge(std::size_t row) const;
    /// The source table and its row for a File1/File2 column, table null when the side is missing.
    std::pair<const TableView*, std::size_t> cell_source(std::size_t row, const Column& c) const;

    const TableView* table1_;
    const TableView* table2_;
    KeyColumn keys1_;
    KeyColumn keys2_;
    TwoTableFormats formats_;
    LargeVector<std::uint32_t> left_;   // per result row; empty when no row shows file 1
    LargeVector<std::uint32_t> right_;  // per result row; empty when no row shows file 2
    std::size_t rows_ = 0;
    std::vector<Column> columns_;

    friend std::unique_ptr<ComparisonResult> build_result(const TableView&, KeyColumn, const TableView&, KeyColumn,
                                                          const RunSettings&);
};

/// Builds the result from the keys already derived (keys1 from `table1`,
/// keys2 from `table2`, one per row, of the same number of parts). Membership and pairing go through hash
/// sets of the keys. Before building, the number of result rows is counted
/// from the key counts; a result with more than kWorksheetMaxDataRows rows throws
/// Failure ("Il risultato avrebbe {rows} righe, ...") and nothing is built.
/// The three table shapes only: OutputMode::Differences throws std::invalid_argument.
std::unique_ptr<ComparisonResult> build_result(const TableView& table1, KeyColumn keys1, const TableView& table2,
                                               KeyColumn keys2, const RunSettings& settings);

/// The steps of a run on two tables, in their order.
enum class RunStep : std::uint8_t { KeysOfFile1, KeysOfFile2, Choices, Result };

/// What the caller of a run learns and decides on the way.
struct RunHooks {
    /// Told as each step starts, so that a failure can be placed.
    std::function<void(RunStep)> on_step;
    /// Called in the Choices step, once both files' keys exist: completes the
    /// condition and output choices of the settings, and may refuse the run
    /// by throwing.
    std::function<void(RunSettings&)> choose;
};

/// The keys of both files of a run and its settings as the hooks completed them.
struct RunKeys {
    KeyColumn keys1;
    KeyColumn keys2;
    RunSettings settings;
};

/// The first steps of a run on two tables: derives the keys of file 1 (the
/// columns labelled `columns1`), then those of file 2 (`columns2`), and lets
/// `hooks` complete the choices (steps KeysOfFile1, KeysOfFile2, Choices). A
/// failure in file 1's rules stops before file 2's keys are derived. Throws
/// ValidationError (kDifferentKeyCountsMessage) before any key is derived
/// when the two files have different numbers of key columns.
RunKeys derive_run_keys(const SheetTable& table1, const KeyLabels& columns1, const SheetTable& table2,
                        const KeyLabels& columns2, RunSettings settings, const RunHooks& hooks = {});

/// The whole run on two tables: derive_run_keys, then the result. Throws
/// what derive_run_keys and the other overload throw.
std::unique_ptr<ComparisonResult> build_result(const SheetTable& table1, const KeyLabels& columns1,
                                               const SheetTable& table2, const KeyLabels& columns2,
                                               RunSettings settings, const RunHooks& hooks = {});

/// Makes `labels` unique in place: labels equal to one of `reserved` at the
/// positions in `reserved_positions` keep their text; any other repeated
/// label gets " (2)", " (3)", ... (the first number giving a label used
/// nowhere else) appended, the first occurrence keeping its text.
void make_labels_unique(std::vector<std::string>& labels, const std::vector<std::size_t>& reserved_positions);

}  // namespace brelvo
