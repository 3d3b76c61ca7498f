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

// A column keeps 4-byte payloads until a value needs 8 (a decimal, a date,
// a negative or large whole number), wherever in the column it comes, then
// every earlier value is still itself; rows grown or reserved before and
// after that read as empty until they are set.
TEST(SheetTable, ValuesStayThemselvesWhenAColumnNeedsWidePayloads) {
    const CellValue wide_values[] = {std::int64_t{-1}, std::int64_t{1} << 40, 0.5, DateTime{45000.25},
                                     std::int64_t{4294967296}};
    for (const CellValue& wide : wide_values) {
        for (const std::size_t at : {0, 1, 3000}) {
            SheetTable t;
            t.add_column("a");
            t.reserve_rows(2000);
            std::vector<CellValue> cells;
            for (std::size_t r = 0; r < 5000; ++r)
                cells.push_back(r == at ? wide : r % 3 == 0 ? CellValue{std::string("t") + std::to_string(r % 7)}
                                             : r % 3 == 1 ? CellValue{std::int64_t{4294967295}}
                                                          : CellValue{r % 2 == 0});
            for (std::size_t r = 0; r < cells.size(); ++r) {
                if (r == 4000) t.resize_rows(4100);  // rows grown ahead of their values
                if (r < t.row_count())
                    EXPECT_EQ(t.kind(r, 0), CellKind::Empty);
                else
                    t.append_row();
                t.set(r, 0, cells[r]);
            }
            t.resize_rows(6000);
            ASSERT_EQ(t.row_count(), 6000u);
            for (std::size_t r = 0; r < cells.size(); ++r) ASSERT_EQ(t.value(r, 0), cells[r]) << "row " << r;
            for (std::size_t r = cells.size(); r < t.row_count(); ++r) ASSERT_EQ(t.kind(r, 0), CellKind::Empty);
        }
    }
}

// A column of texts costs 4 bytes of payload per cell beside its kind.
TEST(SheetTable, AColumnOfTextsTakesFourBytePayloads) {
    SheetTable texts, numbers;
    texts.add_column("a");
    numbers.add_column("a");
    for (int r = 0; r < 100000; ++r) {
        texts.set_text(texts.append_row(), 0, "x");
        numbers.set_decimal(numbers.append_row(), 0, 0.5);
    }
    const std::size_t pool = texts.strings().byte_size() + texts.strings().size() * sizeof(std::uint64_t);
    EXPECT_LE(texts.memory_bytes() - pool, numbers.memory_bytes() * 5 / 9 + 4096);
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
