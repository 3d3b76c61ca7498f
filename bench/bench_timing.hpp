#pragma once
// How the benchmarks time what they measure: wall time beside CPU time (on a
// machine shared with other work the wall time grows with the load, the CPU
// time much less so), and the median of repeated runs.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "workbook/sheet_table.hpp"
#include "workbook/workbook_reader.hpp"

namespace brelvo::bench {

/// CPU time (user + system) of this process so far, in seconds.
inline double cpu_seconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    auto sec = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6; };
    return sec(ru.ru_utime) + sec(ru.ru_stime);
}

inline double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// The median of `v` (the mean of the middle two for an even count).
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

/// Medians of the wall and CPU times of a step run several times.
struct Timed {
    double wall = 0, cpu = 0;
};

/// Runs `step` `runs` times; the medians of its wall and CPU times.
template <class Step>
Timed timed(int runs, Step&& step) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        const double c0 = cpu_seconds();
        const auto t0 = std::chrono::steady_clock::now();
        step();
        wall.push_back(seconds_since(t0));
        cpu.push_back(cpu_seconds() - c0);
    }
    return {median(wall), median(cpu)};
}

/// A sheet read as the window reads it, timed, with the table of the last run.
struct TimedRead {
    double wall = 0, cpu = 0;
    SheetTable table;
};

/// Lists the sheets of `path` and reads the first, `runs` times.
inline TimedRead read_first_sheet(const std::string& path, int runs) {
    TimedRead out;
    const Timed t = timed(runs, [&] { out.table = read_sheet(path, list_sheets(path).at(0)); });
    out.wall = t.wall;
    out.cpu = t.cpu;
    return out;
}

}  // namespace brelvo::bench
