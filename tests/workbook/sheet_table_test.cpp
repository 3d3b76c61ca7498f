#include "workbook/sheet_table.hpp"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

TEST(SheetTable, KeepsEachCellsOwnTypeInAMixedColumn) {
    SheetTable t;
    t.add_column("Codice");
    const CellValue cells[] = {std::string("A1"), std::int64_t{42}, 42.5, DateTime{45000.25}, true, Empty{}};
    for (const auto& v : cells) t.set(t.append_row(), 0, v);
    ASSERT_EQ(t.row_count(), std::size(cells));
    for (std::size_t r = 0; r < std::size(cells); ++r) EXPECT_EQ(t.value(r, 0), cells[r]) << "row " << r;
}

TEST(SheetTable, ColumnAddedLateIsEmptyForEarlierRows) {
    SheetTable t;
    t.add_column("a");
    t.set_whole(t.append_row(), 0, 1);
    auto c = t.add_column("b");
    EXPECT_EQ(t.kind(0, c), CellKind::Empty);
    EXPECT_EQ(t.column_index("b"), c);
    EXPECT_EQ(t.column_index("B"), std::nullopt);
}

}  // namespace
}  // namespace brelvo
