// The .xlsb phase: a table read by the program from an .xlsx, written again
// as an Excel binary workbook (the tests' BIFF12 writer, deflated as Excel
// deflates its parts: no program at hand writes .xlsb), then read by the
// program from both files, against the floor of each (the parts a read
// needs inflated with ISA-L and checked: the .xlsb's binary parts need no
// scan, the .xlsx's XML one more); medians of wall and CPU time, the
// table's memory, and how many cells of the two readings differ.
//
//   brelvo_xlsb_bench FILE.xlsx FILE.xlsb [--runs N]
//
// FILE.xlsb is written when it does not exist yet.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_args.hpp"
#include "bench_timing.hpp"
#include "floor.hpp"
#include "support/crafted_xlsb.hpp"
#include "workbook/workbook_reader.hpp"

namespace {

using brelvo::bench::timed;
using brelvo::bench::Timed;
using brelvo::bench::read_first_sheet;
using brelvo::bench::TimedRead;

// The floor of a read of `path`: its parts inflated and checked, scanned
// when they are XML.
Timed timed_floor(const std::string& path, bool scan, int runs) {
    const auto parts = brelvo::bench::load_deflated(path, brelvo::bench::parts_a_read_needs(path));
    return timed(runs, [&] { brelvo::bench::isal_inflate_check(parts, scan); });
}

// The table as rows of values, its labels as the header row.
void write_xlsb(const brelvo::SheetTable& table, const std::string& name, const std::string& path) {
    std::vector<std::vector<brelvo::CellValue>> rows;
    rows.reserve(table.row_count() + 1);
    rows.emplace_back(table.labels().begin(), table.labels().end());
    for (std::size_t r = 0; r < table.row_count(); ++r) {
        std::vector<brelvo::CellValue> row;
        row.reserve(table.column_count());
        for (std::size_t c = 0; c < table.column_count(); ++c) row.push_back(table.value(r, c));
        rows.push_back(std::move(row));
    }
    const std::string tmp = path + ".tmp";
    std::ofstream(tmp, std::ios::binary) << brelvo::testing::xlsb_table(name, rows, true);
    std::filesystem::rename(tmp, path);
}

}  // namespace

int main(int argc, char** argv) {
    const brelvo::bench::BenchArgs args =
        brelvo::bench::parse_bench_args(argc, argv, 2, 5, "FILE.xlsx FILE.xlsb [--runs N]");
    const int runs = args.runs;
    try {
        const std::string xlsx_path = args.files[0], xlsb_path = args.files[1];
        if (!std::filesystem::exists(xlsb_path)) {
            const std::string name = brelvo::list_sheets(xlsx_path).at(0);
            write_xlsb(brelvo::read_sheet(xlsx_path, name), name, xlsb_path);
        }
        const Timed xlsb_floor = timed_floor(xlsb_path, false, runs);
        const Timed xlsx_floor = timed_floor(xlsx_path, true, runs);
        const TimedRead xlsb = read_first_sheet(xlsb_path, runs);
        const TimedRead xlsx = read_first_sheet(xlsx_path, runs);
        std::size_t differing = 0;
        const auto& a = xlsb.table;
        const auto& b = xlsx.table;
        const bool same_shape = a.row_count() == b.row_count() && a.column_count() == b.column_count() &&
                                a.labels() == b.labels();
        if (same_shape)
            for (std::size_t r = 0; r < a.row_count(); ++r)
                for (std::size_t c = 0; c < a.column_count(); ++c) differing += !(a.value(r, c) == b.value(r, c));
        std::printf("xlsb_floor %.3f %.3f\nxlsx_floor %.3f %.3f\n", xlsb_floor.wall, xlsb_floor.cpu, xlsx_floor.wall,
                    xlsx_floor.cpu);
        std::printf("xlsb_read %.3f %.3f\nxlsx_read %.3f %.3f\n", xlsb.wall, xlsb.cpu, xlsx.wall, xlsx.cpu);
        std::printf("rows %zu columns %zu xlsb_mb %.1f xlsx_mb %.1f table_mb %.1f same_shape %d differing_cells %zu\n",
                    a.row_count(), a.column_count(), static_cast<double>(std::filesystem::file_size(xlsb_path)) / 1e6,
                    static_cast<double>(std::filesystem::file_size(xlsx_path)) / 1e6,
                    static_cast<double>(a.memory_bytes()) / 1e6, same_shape ? 1 : 0, differing);
        if (!same_shape || differing != 0) return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
