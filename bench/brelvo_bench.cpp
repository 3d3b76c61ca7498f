// Headless benchmark of the comparison job along the program's own code path:
// the same calls the "Avvia" handler makes, with the initial options (trim
// and ignore case, keys equal, rows of file 1), timed phase by phase and as a
// whole, next to the physical floor of inflating, checking and scanning the
// parts a read of each file needs.
//
//   brelvo_bench FILE1 FILE2 OUT.xlsx [--runs N]
//
// Phases: floor1/floor2 (worksheet and shared-string parts inflated with
// ISA-L, checked against the directory and scanned once, from memory),
// inflate1/inflate2 (the same without the scan), zlib1/zlib2 (the former
// figure: the same parts inflated by libzip + zlib and scanned), read1/read2
// (read_sheet), keys1/keys2 (_transform_series), build (build_result from
// derived keys), run (keys of both files and the result, as after a click),
// write (write_table of the result), whole (list sheets, read both, run,
// write).
//
// Every timed line reads "time <phase> <median s> <min s> <max s> <median
// CPU s>" (wall-clock seconds, then user + system CPU seconds); memory
// lines read "mem <what> <KiB>"; other facts "info <what> <value>". The
// output file is written (and finally removed) at OUT.xlsx.
//
// Peak memory is measured in a child process forked before anything is
// loaded, which lists the sheets, reads both tables, builds and writes the
// result once, like one session of the program, so that the timing loops
// cannot inflate the figure.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_args.hpp"
#include "bench_timing.hpp"
#include "compare/comparison.hpp"
#include "compare/keys.hpp"
#include "floor.hpp"
#include "workbook/failure.hpp"
#include "workbook/sheet_table.hpp"
#include "workbook/workbook_reader.hpp"
#include "workbook/write/workbook_writer.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Args {
    std::string file1, file2, out;
    int runs = 3;
};

Args parse_args(int argc, char** argv) {
    const brelvo::bench::BenchArgs b = brelvo::bench::parse_bench_args(argc, argv, 3, 3, "FILE1 FILE2 OUT.xlsx [--runs N]");
    return {b.files[0], b.files[1], b.files[2], b.runs};
}

using brelvo::bench::cpu_seconds;
using brelvo::bench::median;

// Runs `f` `runs` times, each after an untimed `setup`, and prints the
// median, min and max wall time and the median CPU time.
void time_phase(const char* name, int runs, const std::function<void()>& f,
                const std::function<void()>& setup = [] {}) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        setup();
        const double c0 = cpu_seconds();
        const auto t0 = Clock::now();
        f();
        wall.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        cpu.push_back(cpu_seconds() - c0);
    }
    std::printf("time %-8s %9.3f %9.3f %9.3f %9.3f\n", name, median(wall),
                *std::min_element(wall.begin(), wall.end()), *std::max_element(wall.begin(), wall.end()),
                median(cpu));
    std::fflush(stdout);
}

long max_rss_kib(int who) {
    rusage ru{};
    getrusage(who, &ru);
    return ru.ru_maxrss;  // KiB on Linux
}

int thread_count() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
    }
    return -1;
}

const brelvo::RunSettings kInitialSettings{};  // trim + ignore case, "equal", "matched_file1"

std::string first_sheet(const std::string& path) {
    const std::vector<std::string> sheets = brelvo::list_sheets(path);
    if (sheets.empty()) throw brelvo::Failure("no sheets in " + path);
    return sheets.front();
}

// One whole job, as a click on "Avvia" after choosing both files does it.
std::size_t whole_job(const Args& a) {
    const brelvo::SheetTable t1 = brelvo::read_sheet(a.file1, first_sheet(a.file1));
    const brelvo::SheetTable t2 = brelvo::read_sheet(a.file2, first_sheet(a.file2));
    const auto result = brelvo::build_result(t1, t1.label(0), t2, t2.label(0), kInitialSettings);
    brelvo::write_table(a.out, *result);
    return result->row_count();
}

// The memory figure: in a fresh child, both tables loaded and one run done.
void measure_peak_memory(const Args& a) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        return;
    }
    if (pid == 0) {
        int code = 0;
        try {
            std::printf("mem baseline %ld\n", max_rss_kib(RUSAGE_SELF));
            const brelvo::SheetTable t1 = brelvo::read_sheet(a.file1, first_sheet(a.file1));
            const brelvo::SheetTable t2 = brelvo::read_sheet(a.file2, first_sheet(a.file2));
            std::printf("mem loaded %ld\n", max_rss_kib(RUSAGE_SELF));
            std::printf("mem tables %zu\n", (t1.memory_bytes() + t2.memory_bytes()) / 1024);
            const auto result = brelvo::build_result(t1, t1.label(0), t2, t2.label(0), kInitialSettings);
            brelvo::write_table(a.out, *result);
            std::printf("mem run %ld\n", max_rss_kib(RUSAGE_SELF));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "brelvo_bench: %s\n", e.what());
            code = 1;
        }
        std::fflush(stdout);
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "brelvo_bench: memory run failed\n");
        std::exit(1);
    }
    std::printf("mem peak %ld\n", max_rss_kib(RUSAGE_CHILDREN));
}

// The floor of each file: the parts a read needs (worksheet and shared
// strings) inflated with ISA-L, checked against the directory and scanned
// once, from their deflated bytes in memory; the same without the scan; and
// the former figure, libzip + zlib inflating and scanning the same parts.
void time_floor(const Args& a) {
    using namespace brelvo::bench;
    FloorScan s1, s2;
    const char* names[2][3] = {{"floor1", "inflate1", "zlib1"}, {"floor2", "inflate2", "zlib2"}};
    for (int file = 0; file < 2; ++file) {
        const std::string& path = file == 0 ? a.file1 : a.file2;
        const std::vector<std::string> entries = parts_a_read_needs(path);
        const std::vector<DeflatedPart> parts = load_deflated(path, entries);
        FloorScan& s = file == 0 ? s1 : s2;
        time_phase(names[file][0], a.runs, [&] { s = isal_inflate_check(parts, true); });
        time_phase(names[file][1], a.runs, [&] { isal_inflate_check(parts, false); });
        time_phase(names[file][2], a.runs, [&] {
            for (const std::string& e : entries) zlib_inflate_and_scan(path, e);
        });
    }
    std::printf("info parts1_xml_bytes %llu\ninfo parts2_xml_bytes %llu\n",
                static_cast<unsigned long long>(s1.xml_bytes), static_cast<unsigned long long>(s2.xml_bytes));
}

void time_phases(const Args& a) {
    std::optional<brelvo::SheetTable> t1, t2;
    const std::string sheet1 = first_sheet(a.file1), sheet2 = first_sheet(a.file2);
    // The previous run's table is freed before the clock starts.
    time_phase(
        "read1", a.runs, [&] { t1 = brelvo::read_sheet(a.file1, sheet1); }, [&] { t1.reset(); });
    time_phase(
        "read2", a.runs, [&] { t2 = brelvo::read_sheet(a.file2, sheet2); }, [&] { t2.reset(); });
    std::printf("info rows1 %zu\ninfo rows2 %zu\ninfo columns %zu\n", t1->row_count(), t2->row_count(),
                t1->column_count());

    brelvo::KeyColumn keys1, keys2;
    time_phase("keys1", a.runs, [&] {
        keys1 = brelvo::_transform_series(*t1, 0, 1, kInitialSettings.file1, kInitialSettings.case_insensitive);
    });
    time_phase("keys2", a.runs, [&] {
        keys2 = brelvo::_transform_series(*t2, 0, 2, kInitialSettings.file2, kInitialSettings.case_insensitive);
    });

    // Building from keys already derived (the key columns are consumed, so
    // each run gets fresh copies, untimed).
    std::unique_ptr<brelvo::ComparisonResult> result;
    brelvo::KeyColumn k1, k2;
    time_phase(
        "build", a.runs,
        [&] { result = brelvo::build_result(*t1, std::move(k1), *t2, std::move(k2), kInitialSettings); },
        [&] {
            result.reset();
            k1 = keys1;
            k2 = keys2;
        });
    keys1 = brelvo::KeyColumn();
    keys2 = brelvo::KeyColumn();
    // The run as the handler does it after reading: both keys, then the result.
    time_phase("run", a.runs, [&] {
        result.reset();
        result = brelvo::build_result(*t1, t1->label(0), *t2, t2->label(0), kInitialSettings);
    });
    std::printf("info result_rows %zu\n", result->row_count());
    time_phase("write", a.runs, [&] { brelvo::write_table(a.out, *result); });
    result.reset();
    t1.reset();
    t2.reset();

    std::size_t rows = 0;
    time_phase("whole", a.runs, [&] { rows = whole_job(a); });
    std::printf("info whole_rows %zu\n", rows);
}

}  // namespace

int main(int argc, char** argv) {
    const Args a = parse_args(argc, argv);
    try {
        measure_peak_memory(a);
        time_floor(a);
        time_phases(a);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brelvo_bench: %s\n", e.what());
        return 1;
    }
    std::printf("info threads %d\n", thread_count());
    std::printf("mem process %ld\n", max_rss_kib(RUSAGE_SELF));
    std::remove(a.out.c_str());
    return 0;
}
