// The .xls phase: the same table read from its Excel 97 file and from its
// .xlsx twin by the program's own reader, each against its floor (the .xls
// has nothing to inflate: its bytes read once and looked at; the .xlsx's
// parts a read needs inflated with ISA-L, checked and scanned), medians of
// wall and CPU time, the table's memory, and how many cells of the two
// readings differ.
//
//   brelvo_xls_bench FILE.xls FILE.xlsx [--runs N]

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_args.hpp"
#include "bench_timing.hpp"
#include "floor.hpp"
#include "workbook/workbook_reader.hpp"

namespace {

using brelvo::bench::timed;
using brelvo::bench::Timed;
using brelvo::bench::read_first_sheet;
using brelvo::bench::TimedRead;

}  // namespace

int main(int argc, char** argv) {
    const brelvo::bench::BenchArgs args =
        brelvo::bench::parse_bench_args(argc, argv, 2, 5, "FILE.xls FILE.xlsx [--runs N]");
    const std::string &xls_path = args.files[0], &xlsx_path = args.files[1];
    const int runs = args.runs;
    try {
        const auto parts = brelvo::bench::load_deflated(xlsx_path, brelvo::bench::parts_a_read_needs(xlsx_path));
        const Timed xls_floor = timed(runs, [&] { brelvo::bench::read_and_scan(xls_path, 0x00); });
        const Timed xlsx_floor = timed(runs, [&] { brelvo::bench::isal_inflate_check(parts, true); });
        const TimedRead xls = read_first_sheet(xls_path, runs);
        const TimedRead xlsx = read_first_sheet(xlsx_path, runs);
        std::size_t differing = 0;
        const auto& a = xls.table;
        const auto& b = xlsx.table;
        const bool same_shape = a.row_count() == b.row_count() && a.column_count() == b.column_count();
        if (same_shape)
            for (std::size_t r = 0; r < a.row_count(); ++r)
                for (std::size_t c = 0; c < a.column_count(); ++c) differing += !(a.value(r, c) == b.value(r, c));
        std::printf("xls_floor %.3f %.3f\nxlsx_floor %.3f %.3f\n", xls_floor.wall, xls_floor.cpu, xlsx_floor.wall,
                    xlsx_floor.cpu);
        std::printf("xls_read %.3f %.3f\nxlsx_read %.3f %.3f\n", xls.wall, xls.cpu, xlsx.wall, xlsx.cpu);
        std::printf("rows %zu columns %zu table_mb %.1f xlsx_table_mb %.1f same_shape %d differing_cells %zu\n",
                    a.row_count(), a.column_count(), static_cast<double>(a.memory_bytes()) / 1e6,
                    static_cast<double>(b.memory_bytes()) / 1e6, same_shape ? 1 : 0, differing);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
