#pragma once
// Writing tables as a new workbook: one table as a workbook of one
// worksheet, or several as the worksheets of one workbook.

#include <string>
#include <vector>

#include "workbook/table/table_view.hpp"

namespace brelvo {

/// Writes `table` to `path` as an .xlsx workbook: the labels as the first row,
/// then every row, each cell with its own type (texts always as texts, never
/// as formulas), the header row in bold, frozen and filtered, and every
/// column as wide as its contents. The file is written next to the target
/// under a temporary name and renamed over it only when complete, so a
/// failure leaves any existing file untouched; a replaced file keeps its
/// permissions, and a symbolic link at `path` stays a link to the new file
/// (atomic_file.hpp). Throws WorkbookError with an Italian message,
/// before writing anything when the table does not fit a worksheet.
void write_table(const std::string& path, const TableView& table);

/// One worksheet of a workbook: its name (at most 31 characters, none of
/// []:*?/\) and the table it shows, which must outlive the writing.
struct WorkbookSheet {
    std::string name;
    const TableView* table = nullptr;
};

/// Writes `sheets` to `path` as one .xlsx workbook, a worksheet per table in
/// their order, each as write_table writes its one; the first is the one
/// shown on opening. Cells a table styles as Changed get a solid fill.
/// Every table is checked before anything is written; like write_table the
/// file appears whole or not at all.
void write_workbook(const std::string& path, const std::vector<WorkbookSheet>& sheets);

}  // namespace brelvo
