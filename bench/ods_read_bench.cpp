// The .ods phase: the same table read from its OpenDocument file and from
// its .xlsx twin by the program's own reader, against the floor of
// inflating the .ods content part with ISA-L, checking it and looking at
// each of its bytes once (and the former libzip + zlib figure beside it):
// medians of wall and CPU time, the table's memory, and how many cells of
// the two readings differ.
//
//   brelvo_ods_bench FILE.ods FILE.xlsx [--runs N]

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

}  // namespace

int main(int argc, char** argv) {
    const brelvo::bench::BenchArgs args =
        brelvo::bench::parse_bench_args(argc, argv, 2, 5, "FILE.ods FILE.xlsx [--runs N]");
    const std::string ods = args.files[0], xlsx = args.files[1];
    const int runs = args.runs;
    try {
        brelvo::bench::FloorScan scan;
        const auto parts = brelvo::bench::load_deflated(ods, {"content.xml"});
        const Timed floor = timed(runs, [&] { scan = brelvo::bench::isal_inflate_check(parts, true); });
        const Timed zlib = timed(runs, [&] { brelvo::bench::zlib_inflate_and_scan(ods, "content.xml"); });
        // What a browse costs listing and reading apart, and in one pass.
        brelvo::SheetTable a, b;
        const Timed browse = timed(runs, [&] { brelvo::browse_workbook(ods); });
        const Timed list = timed(runs, [&] { brelvo::list_sheets(ods); });
        const std::string first = brelvo::list_sheets(ods).at(0);
        const Timed read = timed(runs, [&] { a = brelvo::read_sheet(ods, first); });
        const Timed xlsx_read = timed(runs, [&] { b = brelvo::read_sheet(xlsx, brelvo::list_sheets(xlsx).at(0)); });
        std::size_t differing = 0;
        const bool same_shape = a.row_count() == b.row_count() && a.column_count() == b.column_count();
        if (same_shape)
            for (std::size_t r = 0; r < a.row_count(); ++r)
                for (std::size_t c = 0; c < a.column_count(); ++c) differing += !(a.value(r, c) == b.value(r, c));
        std::printf("content_xml_mb %.1f\n", static_cast<double>(scan.xml_bytes) / 1e6);
        std::printf("zlib_figure %.3f %.3f\n", zlib.wall, zlib.cpu);
        std::printf("ods_browse %.3f %.3f\n", browse.wall, browse.cpu);
        std::printf("floor %.3f %.3f\nods_list %.3f %.3f\nods_read %.3f %.3f\nxlsx_read %.3f %.3f\n", floor.wall,
                    floor.cpu, list.wall, list.cpu, read.wall, read.cpu, xlsx_read.wall, xlsx_read.cpu);
        std::printf("rows %zu columns %zu table_mb %.1f same_shape %d differing_cells %zu\n", a.row_count(),
                    a.column_count(), static_cast<double>(a.memory_bytes()) / 1e6, same_shape ? 1 : 0, differing);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
