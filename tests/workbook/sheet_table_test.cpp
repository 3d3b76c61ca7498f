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

// A column whose numbers share one format holds it once; once they differ,
// each cell keeps its own, the earlier ones theirs, and rows added later
// (a row at a time or many at once) have none until they are set.
TEST(SheetTable, NumberFormatsSharedByAColumnThenPerCell) {
    SheetTable t;
    const FormatId euro = t.formats().add({"#,##0.00 [$€-410]", 0, false});
    const FormatId date = t.formats().add({"dd/mm/yyyy", 0, true});
    EXPECT_EQ(t.formats().add({"dd/mm/yyyy", 0, true}), date);
    t.add_column("Prezzo");
    t.resize_rows(3);
    for (std::size_t r = 0; r < 3; ++r) t.set_decimal(r, 0, 1.5, euro);
    const std::size_t shared = t.memory_bytes();
    t.set_text(1, 0, "n/d");  // a text keeps no format and changes none
    for (std::size_t r = 0; r < 3; ++r) EXPECT_EQ(t.number_format(r, 0), euro) << r;

    t.set_datetime(2, 0, DateTime{45366}, date);
    EXPECT_GT(t.memory_bytes(), shared);
    t.append_row();
    t.resize_rows(6);
    t.set_whole(5, 0, 7);  // no format given: none
    const FormatId expected[] = {euro, euro, date, kNoFormat, kNoFormat, kNoFormat};
    for (std::size_t r = 0; r < 6; ++r) EXPECT_EQ(t.number_format(r, 0), expected[r]) << r;
    EXPECT_EQ(t.number_formats().get(date).code, "dd/mm/yyyy");

    const SheetTable copy = t;
    for (std::size_t r = 0; r < 6; ++r) EXPECT_EQ(copy.number_format(r, 0), expected[r]) << r;
}

}  // namespace
}  // namespace brelvo
