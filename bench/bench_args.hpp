#pragma once
// The command line every benchmark takes: its files in order and, anywhere
// among them, "--runs N", how many times each step is timed.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace brelvo::bench {

struct BenchArgs {
    std::vector<std::string> files;
    int runs = 3;
};

/// The files and the run count of `argv` (at least one run, `default_runs`
/// without --runs). Exits with status 2 after printing "usage: PROGRAM
/// `usage`" unless there are `file_count` files.
inline BenchArgs parse_bench_args(int argc, char** argv, std::size_t file_count, int default_runs,
                                  const char* usage) {
    BenchArgs a;
    a.runs = default_runs;
    for (int i = 1; i < argc; ++i) {
        const std::string s = argv[i];
        if (s == "--runs" && i + 1 < argc) {
            a.runs = std::max(1, std::atoi(argv[++i]));
        } else {
            a.files.push_back(s);
        }
    }
    if (a.files.size() != file_count) {
        std::fprintf(stderr, "usage: %s %s\n", argv[0], usage);
        std::exit(2);
    }
    return a;
}

}  // namespace brelvo::bench
