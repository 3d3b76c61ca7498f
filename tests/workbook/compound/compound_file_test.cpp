// Streams read in place through their sector chains: the runs a chain is
// joined into, records and strings that cross from one run into the next,
// and a workbook whose stream's sectors lie in the file in any order read
// exactly as the same workbook laid out in order.

#include "workbook/compound/compound_file.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "support/crafted_xls.hpp"
#include "support/scratch_dir.hpp"
#include "workbook/xls/xls_reader.hpp"

namespace brelvo {
namespace {

using namespace testing;

TEST(ChainedStream, AdjacentPiecesJoinAndBytesAcrossRunsAreGathered) {
    std::vector<unsigned char> file(64);
    std::iota(file.begin(), file.end(), 0);
    ChainedStream s;
    s.append(file.data() + 32, 8);   // stream 0..7   = file 32..39
    s.append(file.data() + 40, 8);   // joins: stream 0..15 = file 32..47
    s.append(file.data() + 0, 16);   // stream 16..31 = file 0..15
    s.append(file.data() + 16, 4);   // joins: stream 16..35 = file 0..19
    ASSERT_EQ(s.runs().size(), 2u);
    EXPECT_EQ(s.size(), 36u);
    std::vector<unsigned char> scratch;
    struct Case {
        std::uint64_t at;
        std::size_t n;
        bool in_place;
    };
    for (const Case c : {Case{0, 16, true}, Case{3, 5, true}, Case{16, 20, true}, Case{14, 4, false}, Case{0, 36, false}}) {
        const unsigned char* p = s.bytes(c.at, c.n, scratch);
        EXPECT_EQ(p != scratch.data(), c.in_place) << c.at;
        for (std::size_t i = 0; i < c.n; ++i) {
            const std::uint64_t at = c.at + i;
            EXPECT_EQ(p[i], at < 16 ? 32 + at : at - 16) << c.at << "+" << i;
        }
    }
    s.truncate(18);
    EXPECT_EQ(s.size(), 18u);
    ASSERT_EQ(s.runs().size(), 2u);
    EXPECT_EQ(s.runs().back().size, 2u);
    s.truncate(10);
    EXPECT_EQ(s.runs().size(), 1u);
}

// The file `crafted` (from compound_file(): FAT in sector 0, directory in
// sector 1, the one stream from sector 2 on) with the stream's sectors put
// in the file in reverse order, its chain and start following them.
std::string with_stream_sectors_reversed(std::string crafted) {
    const std::size_t sectors = crafted.size() / 512 - 3;  // header, FAT and directory are not the stream's
    std::string out = crafted.substr(0, 512 * 3);
    for (std::size_t k = sectors; k-- > 0;) out += crafted.substr(512 * (3 + k), 512);
    auto put32 = [&](std::size_t at, std::uint32_t v) { out.replace(at, 4, le32(v)); };
    // Stream sector k is now file sector 2 + (sectors - 1 - k).
    auto where = [&](std::size_t k) { return static_cast<std::uint32_t>(2 + sectors - 1 - k); };
    for (std::size_t k = 0; k < sectors; ++k)
        put32(512 + 4 * where(k), k + 1 < sectors ? where(k + 1) : 0xFFFFFFFE);
    put32(1024 + 128 + 0x74, where(0));
    return out;
}

TEST(CompoundFileInPlace, AStreamWhoseSectorsAreOutOfOrderReadsAsInOrder) {
    // Records and strings of every kind, long enough that many of them cross
    // a sector boundary: in the reversed file every boundary is the end of a
    // run, so each of them is gathered across two runs.
    std::string sst_first, sst_rest;  // the table goes on in a CONTINUE record, at a string's start
    const int unique = 60;
    for (int i = 0; i < unique; ++i)
        (i < 30 ? sst_first : sst_rest) += biff8_string("shared text number " + std::to_string(i), i % 7 == 0);
    const std::string globals = biff_record(0x00FC, le32(unique) + le32(unique) + sst_first) +
                                biff_record(0x003C, sst_rest);
    std::string cells = biff_record(0x0204, cell_head(0, 0) + biff8_string("H1")) +
                        biff_record(0x0204, cell_head(0, 1) + biff8_string("H2"));
    for (int r = 1; r <= 50; ++r) {
        cells += biff_record(0x00FD, cell_head(r, 0) + le32(static_cast<std::uint32_t>(r % unique)));
        cells += biff_record(0x0204, cell_head(r, 1) + biff8_string(std::string(static_cast<std::size_t>(r * 7), 'a' + r % 26), r % 3 == 0));
        cells += biff_record(0x0203, cell_head(r, 2) + le_double(r + 0.25));
    }
    const std::string ordered = crafted_xls(globals, {{biff8_sheet_name("S"), cells}});
    ASSERT_FALSE(ordered.empty()) << "the crafted stream outgrew one FAT sector";
    ASSERT_GT(ordered.size(), 512u * 8);
    const std::string reversed = with_stream_sectors_reversed(ordered);
    ASSERT_NE(ordered, reversed);

    ScratchDir dir;
    write_bytes(dir / "ordered.xls", ordered);
    write_bytes(dir / "reversed.xls", reversed);
    const SheetTable a = read_xls_sheet(dir / "ordered.xls", "S");
    const SheetTable b = read_xls_sheet(dir / "reversed.xls", "S");
    ASSERT_EQ(a.row_count(), 50u);
    ASSERT_EQ(a.column_count(), 3u);
    EXPECT_EQ(a.text(49, 0), "shared text number 50");
    EXPECT_EQ(a.text(48, 1), std::string(49 * 7, 'a' + 49 % 26));
    ASSERT_EQ(b.row_count(), a.row_count());
    ASSERT_EQ(b.column_count(), a.column_count());
    EXPECT_EQ(b.labels(), a.labels());
    for (std::size_t r = 0; r < a.row_count(); ++r)
        for (std::size_t c = 0; c < a.column_count(); ++c) EXPECT_EQ(b.value(r, c), a.value(r, c)) << r << "," << c;
}

}  // namespace
}  // namespace brelvo
