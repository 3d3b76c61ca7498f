#pragma once
// The cells of the corpus's reference readings (../shared/corpus/readings,
// see its README), as the corpus tests of every reader compare them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "workbook/cell_value.hpp"
#include "workbook/cells/cell_text.hpp"
#include "workbook/cells/column_letters.hpp"
#include "workbook/cells/excel_dates.hpp"
#include "workbook/cells/header_labels.hpp"
#include "workbook/failure.hpp"
#include "workbook/workbook_reader.hpp"

namespace brelvo::testing {

/// The value a reading's cell stands for: null, {"s"}, {"e"} (an error as
/// its text), {"b"}, {"i"}, {"f"} (integral values below 2^53 as whole
/// numbers, as the readers give them) or {"d"} (an ISO date-time).
inline CellValue expected_cell(const nlohmann::json& cell) {
    if (cell.is_null()) return Empty{};
    if (cell.contains("s")) return cell["s"].get<std::string>();
    if (cell.contains("e")) return cell["e"].get<std::string>();
    if (cell.contains("b")) return cell["b"].get<bool>();
    if (cell.contains("i")) return cell["i"].get<std::int64_t>();
    if (cell.contains("f")) {
        const double v = cell["f"].get<double>();
        if (v == std::floor(v) && std::fabs(v) < 9007199254740992.0) return static_cast<std::int64_t>(v);
        return v;
    }
    if (cell.contains("d")) {
        DateTime dt;
        EXPECT_TRUE(parse_iso_datetime(cell["d"].get<std::string>(), dt)) << cell.dump();
        return dt;
    }
    ADD_FAILURE() << "unknown cell in reading: " << cell.dump();
    return Empty{};
}

/// A value's kind and text, for a failure message.
inline std::string describe(const CellValue& v) {
    static const char* kinds[] = {"empty", "text", "whole", "decimal", "date-time", "boolean"};
    return std::string(kinds[v.index()]) + " \"" + cell_text(v) + "\"";
}

/// Whether a value read is the reading's: the same kind and value, a
/// date-time within a second (the reference writes whole seconds).
inline bool same_value(const CellValue& a, const CellValue& b) {
    if (a.index() != b.index()) return false;
    if (const auto* da = std::get_if<DateTime>(&a)) return std::fabs(da->days - std::get<DateTime>(b).days) * 86400.0 < 1.0;
    return a == b;
}

/// A reading's rows as cells, without the trailing rows and columns that
/// hold no value (a reference spans every cell that has a style).
inline std::vector<std::vector<CellValue>> expected_grid(const nlohmann::json& rows) {
    std::vector<std::vector<CellValue>> grid;
    std::size_t width = 0;
    for (const auto& row : rows) {
        std::vector<CellValue> cells;
        for (const auto& cell : row) cells.push_back(expected_cell(cell));
        while (!cells.empty() && std::holds_alternative<Empty>(cells.back())) cells.pop_back();
        width = std::max(width, cells.size());
        grid.push_back(std::move(cells));
    }
    while (!grid.empty() && grid.back().empty()) grid.pop_back();
    for (auto& row : grid) row.resize(width);
    return grid;
}

/// The shared corpus: its workbooks in `workbooks/`, their reference
/// readings in `readings/` (absent where ../shared/ is not there).
inline std::filesystem::path corpus_dir() { return std::filesystem::path(BRELVO_SHARED_DIR) / "corpus"; }

/// The corpus's workbooks whose name ends in `extension` (".xls"), sorted.
inline std::vector<std::filesystem::path> corpus_workbooks(const std::string& extension) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(corpus_dir() / "workbooks"))
        if (e.path().extension() == extension) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

/// The names of the sheets a reading lists, in its order.
inline std::vector<std::string> reading_sheet_names(const nlohmann::json& reading) {
    std::vector<std::string> names;
    for (const auto& sheet : reading["sheets"]) names.push_back(sheet["name"].get<std::string>());
    return names;
}

/// Every sheet of `file` listed and read: the reader's refusal, or "" when
/// it reads them all.
inline std::string refusal_of(const std::filesystem::path& file) {
    try {
        for (const auto& sheet : list_sheets(file.string())) read_sheet(file.string(), sheet);
    } catch (const WorkbookError& e) {
        return e.what();
    }
    return "";
}

/// Where a reader parts ways with the reference on purpose: asked of
/// "file/sheet" (the whole sheet, once it has been read) and of
/// "file/sheet!A1" (one cell, the header's included).
using Deviates = std::function<bool(const std::string& where)>;

/// Reads sheet `name` of `file` and expects the reading's `rows` of it: the
/// first row as the labels, the others as the cells, in the same shape.
inline void expect_sheet_as_read(const std::filesystem::path& file, const std::string& name, const nlohmann::json& rows,
                                 const Deviates& deviates = {}) {
    const std::string where = file.filename().string() + "/" + name;
    auto deviating = [&](const std::string& key) { return deviates && deviates(key); };
    SCOPED_TRACE("sheet \"" + name + "\"");
    SheetTable table;
    try {
        table = read_sheet(file.string(), name);
    } catch (const Failure& e) {
        ADD_FAILURE() << "read failed: " << e.what();
        return;
    }
    if (deviating(where)) return;
    const auto grid = expected_grid(rows);
    const std::size_t width = grid.empty() ? 0 : grid[0].size();
    ASSERT_EQ(table.column_count(), width);
    ASSERT_EQ(table.row_count() + (grid.empty() ? 0 : 1), grid.size());
    if (width == 0) return;
    const auto labels = header_labels(grid[0]);
    for (std::size_t c = 0; c < width; ++c) {
        if (deviating(where + "!" + column_letters(c) + "1")) continue;
        EXPECT_EQ(table.label(c), labels[c]) << "label " << c;
    }
    for (std::size_t r = 1; r < grid.size(); ++r) {
        for (std::size_t c = 0; c < width; ++c) {
            const std::string cell = column_letters(c) + std::to_string(r + 1);
            if (deviating(where + "!" + cell)) continue;
            const CellValue got = table.value(r - 1, c);
            if (!same_value(got, grid[r][c]))
                ADD_FAILURE() << cell << ": got " << describe(got) << ", reference " << describe(grid[r][c]);
        }
    }
}

}  // namespace brelvo::testing
