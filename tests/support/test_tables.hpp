#pragma once
// Small tables written inline in tests.

#include <initializer_list>
#include <string>
#include <vector>

#include "workbook/sheet_table.hpp"

namespace brelvo::testing {

inline SheetTable make_table(const std::vector<std::string>& labels, const std::vector<std::vector<CellValue>>& rows) {
    SheetTable t;
    for (const auto& l : labels) t.add_column(l);
    for (const auto& row : rows) {
        const std::size_t r = t.append_row();
        for (std::size_t c = 0; c < row.size(); ++c) t.set(r, c, row[c]);
    }
    return t;
}

/// A one-column table "K" holding `values`.
inline SheetTable column_table(const std::vector<CellValue>& values) {
    std::vector<std::vector<CellValue>> rows;
    for (const auto& v : values) rows.push_back({v});
    return make_table({"K"}, rows);
}

inline CellValue text(const char* s) { return std::string(s); }

/// The column labels of any table, stored or composed, in order.
inline std::vector<std::string> labels_of(const TableView& t) {
    std::vector<std::string> labels;
    for (std::size_t c = 0; c < t.column_count(); ++c) labels.emplace_back(t.column_label(c));
    return labels;
}

}  // namespace brelvo::testing
