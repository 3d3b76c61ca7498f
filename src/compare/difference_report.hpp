#pragma once
// The change report: what changed between two versions of one list, as the
// five sheets of one workbook.
//
//   "Riepilogo"        "Voce" / "Valore": the files, sheets, key columns and
//                      rules, then the counts (numbers) and column lists.
//   "Modificati"       one row per key that both files hold once each and
//                      whose compared cells are not all the same (by
//                      cell_equality.hpp), in file 1's sheet order: the key,
//                      the key cells of both files, each compared column as
//                      a pair "{label} (File 1)", "{label} (File 2)" (both
//                      cells of a changed pair styled Changed), and
//                      "Colonne modificate".
//   "Solo nel File 1"  the rows of file 1 whose key file 2 does not hold:
//                      every column of file 1, then `brelvo_processed_key`,
//                      as the rows-of-file-1 shape gives them.
//   "Solo nel File 2"  the same for file 2.
//   "Chiavi ripetute"  each key held by two or more rows of one file: the
//                      key, the file (1 or 2), its occurrences and the sheet
//                      rows (header = 1) holding it; file 1's keys in the
//                      order of their first row, then file 2's.
//
// Compared columns are the labels present in both tables, in file 1's order,
// except the key columns of either file. A key that either file repeats is
// never compared: which of its rows would be the partner is not known.
//
// Like a comparison result the report is a view: it keeps the derived keys,
// row numbers and the few texts it composes, and reads every cell from the
// two tables it was built from, which must outlive it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compare/keys.hpp"
#include "workbook/table/table_view.hpp"
#include "workbook/write/workbook_writer.hpp"

namespace brelvo {

/// The report's sheet names, in their order.
inline constexpr const char* kSummarySheet = "Riepilogo";
inline constexpr const char* kChangedSheet = "Modificati";
inline constexpr const char* kOnlyInFile1Sheet = "Solo nel File 1";
inline constexpr const char* kOnlyInFile2Sheet = "Solo nel File 2";
inline constexpr const char* kRepeatedKeysSheet = "Chiavi ripetute";

/// One file of a report: its table, the columns its keys were derived from
/// (in key order) and the keys themselves, one per row.
struct ReportSide {
    const TableView* table = nullptr;
    std::vector<std::size_t> key_columns;
    KeyColumn keys;
};

/// What the summary tells about the run besides the counts.
struct ReportContext {
    std::string file1_path, file2_path;
    std::string sheet1, sheet2;
    KeyOptions rules1, rules2;
    bool case_insensitive = true;
};

/// The counts of the report.
struct ReportCounts {
    std::uint64_t rows1 = 0, rows2 = 0;
    std::uint64_t keys_in_both = 0;       ///< unchanged + changed + repeated_in_both
    std::uint64_t unchanged_keys = 0;
    std::uint64_t changed_keys = 0;       ///< rows of "Modificati"
    std::uint64_t repeated_in_both = 0;   ///< keys in both files that either repeats
    std::uint64_t rows_only_in_file1 = 0; ///< rows of "Solo nel File 1"
    std::uint64_t rows_only_in_file2 = 0; ///< rows of "Solo nel File 2"
    std::uint64_t repeated_keys1 = 0, repeated_keys2 = 0;
    std::uint64_t repeated_key_lines() const { return repeated_keys1 + repeated_keys2; }  ///< rows of "Chiavi ripetute"
};

class DifferenceReport {
public:
    ~DifferenceReport();
    DifferenceReport(const DifferenceReport&) = delete;
    DifferenceReport& operator=(const DifferenceReport&) = delete;

    const ReportCounts& counts() const { return counts_; }
    const TableView& summary() const { return *summary_; }
    const TableView& changed() const { return *changed_; }
    const TableView& only_in_file1() const { return *only1_; }
    const TableView& only_in_file2() const { return *only2_; }
    const TableView& repeated_keys() const { return *repeated_; }

    /// The five sheets in their order, for write_workbook.
    std::vector<WorkbookSheet> sheets() const;

private:
    DifferenceReport() = default;
    friend std::unique_ptr<DifferenceReport> build_difference_report(ReportSide, ReportSide, const ReportContext&);

    ReportSide side1_, side2_;
    ReportCounts counts_;
    std::unique_ptr<TableView> summary_, changed_, only1_, only2_, repeated_;
};

/// Builds the report of `file1` against `file2` (each with one key per row).
std::unique_ptr<DifferenceReport> build_difference_report(ReportSide file1, ReportSide file2,
                                                          const ReportContext& context);

/// The key rules of one file in words, as the summary states them.
std::string describe_key_rules(const KeyOptions& rules);

}  // namespace brelvo
