// The comparison job with a key of one column and with keys of two columns,
// on the same pair of workbooks, along the program's own code path (the calls
// "Avvia" makes, initial options: trim and ignore case, keys equal, rows of
// file 1).
//
//   brelvo_key_columns_bench FILE1 FILE2 OUT.xlsx [--runs N]
//
// Both workbooks are read once per run; then each job runs in turn within
// the same run (each run starting with the next job), so the three see the
// same load on a shared machine:
//   one        key "Codice"
//   two        key "Codice" + "Categoria" (a realistic second column; fewer
//              rows meet, so the result is smaller)
//   two_same   key "Codice" + "Codice" (a second part that keeps exactly the
//              rows of the one-column job, so the result and its writing are
//              the same size and only the key's cost differs)
//
// Lines: "time <phase> <median wall s> <median CPU s>" for read (both files),
// <job>_run (keys of both files and the result) and <job>_write; then
// "whole <job> <wall s> <CPU s>" (read + run + write), "ratio <job>/one
// <wall> <CPU>" of the wholes and of the runs, "info <job>_rows <n>" and
// "mem <job>_keys <bytes per row>" (both files' key columns over their rows).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench_args.hpp"
#include "bench_timing.hpp"
#include "compare/comparison.hpp"
#include "compare/keys.hpp"
#include "workbook/failure.hpp"
#include "workbook/sheet_table.hpp"
#include "workbook/workbook_reader.hpp"
#include "workbook/write/workbook_writer.hpp"

namespace {

using brelvo::bench::cpu_seconds;
using brelvo::bench::median;
using brelvo::bench::seconds_since;

// The wall and CPU times of every run of one phase; the jobs' phases are
// interleaved within each run, so they are kept run by run.
struct Timing {
    std::vector<double> wall, cpu;
    template <class F>
    void measure(F&& f) {
        const double c0 = cpu_seconds();
        const auto t0 = std::chrono::steady_clock::now();
        f();
        wall.push_back(seconds_since(t0));
        cpu.push_back(cpu_seconds() - c0);
    }
    double wall_median() const { return median(wall); }
    double cpu_median() const { return median(cpu); }
};

struct Job {
    const char* name;
    brelvo::KeyLabels columns;
};

}  // namespace

int main(int argc, char** argv) {
    const brelvo::bench::BenchArgs args = brelvo::bench::parse_bench_args(argc, argv, 3, 3, "FILE1 FILE2 OUT.xlsx [--runs N]");
    const int runs = args.runs;
    const std::string &file1 = args.files[0], &file2 = args.files[1], &out = args.files[2];
    const std::vector<Job> jobs = {{"one", "Codice"},
                                   {"two", brelvo::KeyLabels{"Codice", "Categoria"}},
                                   {"two_same", brelvo::KeyLabels{"Codice", "Codice"}}};
    try {
        Timing read;
        std::map<std::string, Timing> run, write;
        std::map<std::string, std::size_t> rows;
        std::map<std::string, double> key_bytes_per_row;
        const brelvo::RunSettings settings{};
        for (int r = 0; r < runs; ++r) {
            brelvo::SheetTable t1, t2;
            read.measure([&] {
                t1 = brelvo::read_sheet(file1, brelvo::list_sheets(file1).at(0));
                t2 = brelvo::read_sheet(file2, brelvo::list_sheets(file2).at(0));
            });
            // Each run starts with another job, so that none always pays
            // for running first after the reads.
            for (std::size_t j = 0; j < jobs.size(); ++j) {
                const Job& job = jobs[(j + static_cast<std::size_t>(r)) % jobs.size()];
                std::unique_ptr<brelvo::ComparisonResult> result;
                run[job.name].measure([&] { result = brelvo::build_result(t1, job.columns, t2, job.columns, settings); });
                write[job.name].measure([&] { brelvo::write_table(out, *result); });
                rows[job.name] = result->row_count();
                if (r == 0) {
                    const auto k1 = brelvo::derive_keys(t1, job.columns, 1, settings.file1, true);
                    const auto k2 = brelvo::derive_keys(t2, job.columns, 2, settings.file2, true);
                    key_bytes_per_row[job.name] =
                        static_cast<double>(k1.memory_bytes() + k2.memory_bytes()) / static_cast<double>(k1.size() + k2.size());
                }
            }
        }
        std::remove(out.c_str());
        std::printf("time read %9.3f %9.3f\n", read.wall_median(), read.cpu_median());
        for (const Job& job : jobs) {
            std::printf("time %s_run %9.3f %9.3f\n", job.name, run[job.name].wall_median(), run[job.name].cpu_median());
            std::printf("time %s_write %9.3f %9.3f\n", job.name, write[job.name].wall_median(),
                        write[job.name].cpu_median());
        }
        auto whole = [&](const char* name, bool cpu) {
            return cpu ? read.cpu_median() + run[name].cpu_median() + write[name].cpu_median()
                       : read.wall_median() + run[name].wall_median() + write[name].wall_median();
        };
        for (const Job& job : jobs) {
            std::printf("whole %s %9.3f %9.3f\n", job.name, whole(job.name, false), whole(job.name, true));
        }
        for (const Job& job : jobs) {
            if (std::string(job.name) == "one") continue;
            std::printf("ratio %s/one whole %.3f %.3f run %.3f %.3f\n", job.name,
                        whole(job.name, false) / whole("one", false), whole(job.name, true) / whole("one", true),
                        run[job.name].wall_median() / run["one"].wall_median(),
                        run[job.name].cpu_median() / run["one"].cpu_median());
        }
        for (const Job& job : jobs) {
            std::printf("info %s_rows %zu\nmem %s_keys %.1f\n", job.name, rows[job.name], job.name,
                        key_bytes_per_row[job.name]);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brelvo_key_columns_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
