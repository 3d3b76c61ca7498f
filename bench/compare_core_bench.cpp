// Key derivation and result building on two synthetic 1,000,000-row tables
// held in memory (no workbook files), to see the comparison core's share of
// a whole job. Prints CPU times in milliseconds.
//
//   ./build/bench/brelvo_compare_core_bench [rows]

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "compare/comparison.hpp"

namespace {

using namespace brelvo;

double cpu_ms() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// File 1: " ART-nnnnnnn " codes (a permutation); file 2: "art-nnnnnnn" codes
// over a range half again as wide, so about two thirds of the keys meet.
void fill(SheetTable& t1, SheetTable& t2, std::size_t n) {
    t1.add_column("Codice");
    t1.add_column("Nome");
    t2.add_column("Codice");
    t2.add_column("Qta");
    t1.reserve_rows(n);
    t2.reserve_rows(n);
    char buf[64];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, " ART-%07zu ", i * 7 % n);
        std::size_t r = t1.append_row();
        t1.set_text(r, 0, buf);
        t1.set_text(r, 1, "nome");
        std::snprintf(buf, sizeof buf, "art-%07zu", (i * 13 + 5) % (n + n / 2));
        r = t2.append_row();
        t2.set_text(r, 0, buf);
        t2.set_whole(r, 1, static_cast<std::int64_t>(i));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1'000'000;
    SheetTable t1, t2;
    fill(t1, t2, n);
    RunSettings s;  // initial options: strip, ignore case, equality, rows of file 1

    double t = cpu_ms();
    KeyColumn k1 = derive_keys(t1, "Codice", 1, s.file1, s.case_insensitive);
    KeyColumn k2 = derive_keys(t2, "Codice", 2, s.file2, s.case_insensitive);
    const double keys_ms = cpu_ms() - t;
    std::printf("keys (initial options), 2 x %zu rows: %.1f ms (%.1f million keys/s)\n", n, keys_ms,
                2.0 * static_cast<double>(n) / keys_ms / 1000.0);

    struct Shape {
        const char* name;
        OutputMode output;
        CompareMode condition;
        JoinMode join;
    } shapes[] = {
        {"matched_file1 equal", OutputMode::MatchedFile1, CompareMode::Equal, JoinMode::Left},
        {"matched_file2 different", OutputMode::MatchedFile2, CompareMode::Different, JoinMode::Left},
        {"joined equal", OutputMode::Joined, CompareMode::Equal, JoinMode::Left},
        {"joined different outer", OutputMode::Joined, CompareMode::Different, JoinMode::Outer},
    };
    for (const Shape& shape : shapes) {
        s.output_mode = shape.output;
        s.compare_mode = shape.condition;
        s.join_mode = shape.join;
        KeyColumn a = derive_keys(t1, "Codice", 1, s.file1, s.case_insensitive);
        KeyColumn b = derive_keys(t2, "Codice", 2, s.file2, s.case_insensitive);
        t = cpu_ms();
        const auto result = build_result(t1, std::move(a), t2, std::move(b), s);
        std::printf("build_result %-24s %.1f ms, %zu rows\n", shape.name, cpu_ms() - t, result->row_count());
    }

    KeyOptions regex;
    regex.regex_enabled = true;
    regex.regex_pattern = "[^0-9]";
    t = cpu_ms();
    const KeyColumn digits = derive_keys(t1, "Codice", 1, regex, true);
    std::printf("keys with regex [^0-9], %zu rows: %.1f ms\n", n, cpu_ms() - t);
    return digits.size() == n ? 0 : 1;
}
