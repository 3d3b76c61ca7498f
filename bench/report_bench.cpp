// The change report against the inner join of the same pair, along the
// program's own code path: the report (keys of both files, the five sheets
// built and written) next to the inner join (keys, pairs, written), both
// from tables already loaded, as a click on "Avvia" does; and the report's
// whole job with the reading of both files, the figure a script that reads
// the files itself is measured against.
//
// The pair's two files share a third of their codes, each shared code with
// every other value drawn afresh, so there the report writes every row of
// both files. Two versions of one list look otherwise: the same job is also
// timed on file 1 against its "next version" (built in memory: every 50th
// row's price raised, every 100th row dropped, as many new rows added),
// phases join_versions and report_versions.
//
//   brelvo_report_bench FILE1 FILE2 OUT_DIR [--runs N]
//
// Timed lines read "time <phase> <median s> <min s> <max s> <median CPU s>":
// join (inner join built and written), report (report built and written),
// report_build, report_write, report_whole (read both, report, write).
// Peak memory comes from two children forked before anything is loaded,
// each reading both files and doing one job: "mem join_peak <KiB>" and
// "mem report_peak <KiB>". "info <what> <value>" gives the counts.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "bench_args.hpp"
#include "compare/comparison.hpp"
#include "compare/difference_report.hpp"
#include "compare/keys.hpp"
#include "workbook/sheet_table.hpp"
#include "workbook/workbook_reader.hpp"
#include "workbook/write/workbook_writer.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace brelvo;

double cpu_seconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    auto sec = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6; };
    return sec(ru.ru_utime) + sec(ru.ru_stime);
}

double median_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void time_phase(const char* name, int runs, const std::function<void()>& f) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        const double c0 = cpu_seconds();
        const auto t0 = Clock::now();
        f();
        wall.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        cpu.push_back(cpu_seconds() - c0);
    }
    std::printf("time %-13s %9.3f %9.3f %9.3f %9.3f\n", name, median_of(wall),
                *std::min_element(wall.begin(), wall.end()), *std::max_element(wall.begin(), wall.end()),
                median_of(cpu));
    std::fflush(stdout);
}

SheetTable read_first(const std::string& path) { return read_sheet(path, list_sheets(path).at(0)); }

// The next version of a list: the same rows but every 100th (dropped), every
// 50th row's decimals raised by a tenth, and new rows at the end, as many as
// were dropped, with codes of their own.
SheetTable next_version(const SheetTable& t) {
    SheetTable next;
    for (std::size_t c = 0; c < t.column_count(); ++c) next.add_column(t.label(c));
    next.reserve_rows(t.row_count());
    std::size_t dropped = 0;
    for (std::size_t r = 0; r < t.row_count(); ++r) {
        if (r % 100 == 99) {
            ++dropped;
            continue;
        }
        const std::size_t row = next.append_row();
        for (std::size_t c = 0; c < t.column_count(); ++c) {
            CellValue v = t.value(r, c);
            if (r % 50 == 0 && std::holds_alternative<double>(v)) v = std::get<double>(v) + 0.1;
            next.set(row, c, v);
        }
    }
    for (std::size_t i = 0; i < dropped; ++i) {
        const std::size_t row = next.append_row();
        next.set_text(row, 0, "NUOVO-" + std::to_string(i));
    }
    return next;
}

RunSettings inner_join() {
    RunSettings s;  // initial key options: trim, ignore case
    s.output_mode = OutputMode::Joined;
    s.compare_mode = CompareMode::Equal;
    s.join_mode = JoinMode::Inner;
    return s;
}

std::unique_ptr<ComparisonResult> join_of(const SheetTable& t1, const SheetTable& t2) {
    return build_result(t1, t1.label(0), t2, t2.label(0), inner_join());
}

std::unique_ptr<DifferenceReport> report_of(const SheetTable& t1, const SheetTable& t2) {
    const KeyOptions initial;
    return build_difference_report(ReportSide{&t1, {0}, derive_keys(t1, t1.label(0), 1, initial, true)},
                                   ReportSide{&t2, {0}, derive_keys(t2, t2.label(0), 2, initial, true)},
                                   ReportContext{});
}

// Peak memory of one session doing `job` once, in a fresh child.
void peak_of(const char* name, const std::function<void(const SheetTable&, const SheetTable&)>& job,
             const std::string& f1, const std::string& f2) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 0;
        try {
            const SheetTable t1 = read_first(f1), t2 = read_first(f2);
            job(t1, t2);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "brelvo_report_bench: %s\n", e.what());
            code = 1;
        }
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        std::printf("mem %s %ld\n", name, ru.ru_maxrss);
        std::fflush(stdout);
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    const brelvo::bench::BenchArgs args = brelvo::bench::parse_bench_args(argc, argv, 3, 3, "FILE1 FILE2 OUT_DIR [--runs N]");
    const int runs = args.runs;
    const std::string f1 = args.files[0], f2 = args.files[1];
    const std::string join_out = args.files[2] + "/report_bench_join.xlsx",
                      report_out = args.files[2] + "/report_bench_report.xlsx";
    try {
        peak_of(
            "join_peak", [&](const SheetTable& t1, const SheetTable& t2) { write_table(join_out, *join_of(t1, t2)); },
            f1, f2);
        peak_of(
            "report_peak",
            [&](const SheetTable& t1, const SheetTable& t2) { write_workbook(report_out, report_of(t1, t2)->sheets()); },
            f1, f2);

        const SheetTable t1 = read_first(f1), t2 = read_first(f2);
        std::size_t join_rows = 0;
        time_phase("join", runs, [&] {
            const auto join = join_of(t1, t2);
            write_table(join_out, *join);
            join_rows = join->row_count();
        });
        time_phase("report", runs, [&] { write_workbook(report_out, report_of(t1, t2)->sheets()); });
        std::unique_ptr<DifferenceReport> report;
        time_phase("report_build", runs, [&] {
            report.reset();
            report = report_of(t1, t2);
        });
        time_phase("report_write", runs, [&] { write_workbook(report_out, report->sheets()); });
        const ReportCounts c = report->counts();
        report.reset();
        time_phase("report_whole", runs, [&] {
            const SheetTable a = read_first(f1), b = read_first(f2);
            write_workbook(report_out, report_of(a, b)->sheets());
        });
        std::unique_ptr<DifferenceReport> versions;
        {
            const SheetTable t2v = next_version(t1);
            time_phase("join_versions", runs, [&] { write_table(join_out, *join_of(t1, t2v)); });
            time_phase("report_versions", runs, [&] {
                versions.reset();
                versions = report_of(t1, t2v);
                write_workbook(report_out, versions->sheets());
            });
            const ReportCounts& v = versions->counts();
            std::printf("info versions_changed %llu\ninfo versions_only1 %llu\ninfo versions_only2 %llu\n",
                        static_cast<unsigned long long>(v.changed_keys),
                        static_cast<unsigned long long>(v.rows_only_in_file1),
                        static_cast<unsigned long long>(v.rows_only_in_file2));
            versions.reset();
        }
        std::printf("info join_rows %zu\ninfo changed %llu\ninfo unchanged %llu\ninfo only1 %llu\ninfo only2 %llu\n"
                    "info repeated %llu\ninfo repeated_in_both %llu\n",
                    join_rows, static_cast<unsigned long long>(c.changed_keys),
                    static_cast<unsigned long long>(c.unchanged_keys),
                    static_cast<unsigned long long>(c.rows_only_in_file1),
                    static_cast<unsigned long long>(c.rows_only_in_file2),
                    static_cast<unsigned long long>(c.repeated_key_lines()),
                    static_cast<unsigned long long>(c.repeated_in_both));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brelvo_report_bench: %s\n", e.what());
        return 1;
    }
    std::remove(join_out.c_str());
    std::remove(report_out.c_str());
    return 0;
}
