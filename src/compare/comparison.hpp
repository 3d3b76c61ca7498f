#pragma once
// The comparison run: keys of both files, the condition, the result table in
// one of three shapes, and its writing.

#include <memory>
#include <string>

#include "compare/keys.hpp"
#include "workbook/sheet_table.hpp"
#include "workbook/table_view.hpp"

namespace brelvo {

enum class CompareMode { Equal, Different };             // "equal", "different"
enum class OutputMode { MatchedFile1, MatchedFile2, Joined };  // "matched_file1", "matched_file2", "joined"
enum class JoinMode { Left, Right, Inner, Outer };       // "left", "right", "inner", "outer"

/// Parse the stored choice texts of the form; unknown texts throw Failure.
CompareMode parse_compare_mode(const std::string& text);
OutputMode parse_output_mode(const std::string& text);
JoinMode parse_join_mode(const std::string& text);

/// The options of a run, read from the form at the moment of the click.
struct RunSettings {
    KeyOptions file1;
    KeyOptions file2;
    bool case_insensitive = true;
    CompareMode compare_mode = CompareMode::Equal;
    OutputMode output_mode = OutputMode::MatchedFile1;
    JoinMode join_mode = JoinMode::Left;
};

/// The result of a run: a view over the two stored tables and the derived
/// keys, never a copy of their cells. Its last column (or the one before
/// `_merge`) is `brelvo_processed_key`.
class ComparisonResult : public TableView {
public:
    ~ComparisonResult() override = default;
};

/// Builds the result of comparing `table1` (key column `column1`) with
/// `table2` (key column `column2`). The tables are not changed and must
/// outlive the result. Throws Failure (rule messages, a join that would not
/// fit a worksheet).
std::unique_ptr<ComparisonResult> build_result(const SheetTable& table1, const std::string& column1,
                                               const SheetTable& table2, const std::string& column2,
                                               const RunSettings& settings);

/// The label of the condition in the log: "uguaglianza" or "disuguaglianza".
const char* condition_label(CompareMode mode);

}  // namespace brelvo
