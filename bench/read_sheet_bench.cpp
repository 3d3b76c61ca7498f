// Reading one sheet against the floor of reading it: prints the time to
// inflate the worksheet and shared-string parts with ISA-L, check them and
// scan them once (and the former libzip + zlib figure), the time of
// list_sheets + read_sheet on the first sheet, the XML throughput and rows
// per second.
//
//   brelvo_read_bench FILE.xlsx [--runs N]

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
#include "workbook/failure.hpp"
#include "workbook/workbook_reader.hpp"

namespace {

using brelvo::bench::cpu_seconds;
using brelvo::bench::median;
using brelvo::bench::seconds_since;

}  // namespace

int main(int argc, char** argv) {
    const brelvo::bench::BenchArgs args = brelvo::bench::parse_bench_args(argc, argv, 1, 3, "FILE.xlsx [--runs N]");
    const std::string path = args.files[0];
    const int runs = args.runs;
    try {
        const std::vector<std::string> entries = brelvo::bench::parts_a_read_needs(path);
        const auto parts = brelvo::bench::load_deflated(path, entries);
        std::vector<double> floor_times, read_times, floor_cpu, read_cpu, zlib_times, zlib_cpu;
        brelvo::bench::FloorScan scan;
        std::size_t rows = 0, cols = 0, bytes = 0;
        for (int i = 0; i < runs; ++i) {
            double c0 = cpu_seconds();
            auto t0 = std::chrono::steady_clock::now();
            scan = brelvo::bench::isal_inflate_check(parts, true);
            floor_times.push_back(seconds_since(t0));
            floor_cpu.push_back(cpu_seconds() - c0);

            c0 = cpu_seconds();
            t0 = std::chrono::steady_clock::now();
            for (const std::string& e : entries) brelvo::bench::zlib_inflate_and_scan(path, e);
            zlib_times.push_back(seconds_since(t0));
            zlib_cpu.push_back(cpu_seconds() - c0);

            c0 = cpu_seconds();
            t0 = std::chrono::steady_clock::now();
            const auto sheets = brelvo::list_sheets(path);
            const brelvo::SheetTable table = brelvo::read_sheet(path, sheets.at(0));
            read_times.push_back(seconds_since(t0));
            read_cpu.push_back(cpu_seconds() - c0);
            rows = table.row_count();
            cols = table.column_count();
            bytes = table.memory_bytes();
        }
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        const double f = median(floor_times), r = median(read_times);
        const double xml_mb = static_cast<double>(scan.xml_bytes) / 1e6;
        std::printf("parts a read needs: %.1f MB inflated, %zu rows x %zu columns, table %.1f MB, peak RSS %.1f MB\n",
                    xml_mb, rows, cols, static_cast<double>(bytes) / 1e6, static_cast<double>(ru.ru_maxrss) / 1024.0);
        std::printf("floor (ISA-L inflate + CRC + scan) %.3f s; read %.3f s = %.2f x floor; former zlib figure %.3f s;"
                    " %.0f MB/s of XML; %.0f rows/s\n",
                    f, r, r / f, median(zlib_times), xml_mb / r, static_cast<double>(rows) / r);
        const double fc = median(floor_cpu), rc = median(read_cpu);
        std::printf("CPU time: floor %.3f s; read %.3f s = %.2f x floor; former zlib figure %.3f s\n", fc, rc, rc / fc,
                    median(zlib_cpu));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
