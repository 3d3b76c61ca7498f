// The .csv phase: a delimited text read by the program's own reader, as the
// window reads it (format probe, one sheet), medians of wall and CPU time,
// against the floor of reading the file's bytes once and looking at each,
// and memory: the table's own size against the process's peak.
//
//   brelvo_csv_bench FILE.csv [--runs N]
//
// Prints
//   csv_floor WALL CPU
//   csv_read WALL CPU
//   rows R columns C table_mb T table_used_mb U baseline_rss_mb B peak_rss_mb P
// where T counts the table's arrays with their reserved room, U only what
// the cells and texts fill, B the process before the first reading and P
// its peak over all readings (each reading drops the table before the next).

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_args.hpp"
#include "bench_timing.hpp"
#include "floor.hpp"
#include "workbook/workbook_reader.hpp"

namespace {

using brelvo::bench::cpu_seconds;
using brelvo::bench::median;

double peak_rss_mb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_maxrss) * 1024 / 1e6;
}

// The resident memory now (VmRSS), for the baseline.
double rss_mb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb * 1024 / 1e6;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const brelvo::bench::BenchArgs args = brelvo::bench::parse_bench_args(argc, argv, 1, 5, "FILE.csv [--runs N]");
    const int runs = args.runs;
    try {
        const std::string path = args.files[0];
        const double baseline = rss_mb();
        std::vector<double> wall, cpu, floor_wall, floor_cpu;
        for (int i = 0; i < runs; ++i) {
            const double c0 = cpu_seconds();
            const auto t0 = std::chrono::steady_clock::now();
            brelvo::bench::read_and_scan(path, '\n');
            floor_wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            floor_cpu.push_back(cpu_seconds() - c0);
        }
        brelvo::SheetTable table;
        for (int i = 0; i < runs; ++i) {
            table = brelvo::SheetTable();
            const double c0 = cpu_seconds();
            const auto t0 = std::chrono::steady_clock::now();
            table = brelvo::read_sheet(path, brelvo::list_sheets(path).at(0));
            wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            cpu.push_back(cpu_seconds() - c0);
        }
        const double used = static_cast<double>(table.filled_bytes());
        std::printf("csv_floor %.3f %.3f\n", median(floor_wall), median(floor_cpu));
        std::printf("csv_read %.3f %.3f\n", median(wall), median(cpu));
        std::printf("rows %zu columns %zu table_mb %.1f table_used_mb %.1f baseline_rss_mb %.1f peak_rss_mb %.1f\n",
                    table.row_count(), table.column_count(), static_cast<double>(table.memory_bytes()) / 1e6,
                    used / 1e6, baseline, peak_rss_mb());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
