#!/usr/bin/env bash
# The change report's figures on the benchmark pair, in one run: the report
# against the inner join of the same pair (time and peak memory, from loaded
# tables, brelvo_report_bench), and the whole report job (both files read,
# five sheets written) against the same report done with pandas
# (bench/peers/pandas_report.py, under /usr/bin/time).
#
#   bench/report_run.sh [--runs N] [--no-peers] [ROWS]
#
# ROWS defaults to 1000000; the pair is generated into build/bench-data/ as
# bench/run.sh generates it (and shared with it). Targets: report <= 2 x the
# inner join's time, <= 1.5 x its peak memory; pandas >= 30 x the program's
# whole report job.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=3
peers=1
n=1000000
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --no-peers) peers=0; shift ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *) n="$1"; shift ;;
  esac
done

if [ "$peers" = 1 ]; then
  need=()
  for p in python3-pandas python3-openpyxl python3-xlsxwriter time; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
  done
  if [ ${#need[@]} -gt 0 ]; then
    SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${need[@]}"
  fi
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target brelvo_bench_gen brelvo_report_bench

data=build/bench-data
mkdir -p "$data"
f1="$data/pair_${n}_1.xlsx" f2="$data/pair_${n}_2.xlsx"
if [ ! -f "$f1" ] || [ ! -f "$f2" ] || [ ! -f "$data/pair_${n}.matches" ]; then
  echo "generating the $n-row pair..."
  ./build/bench/brelvo_bench_gen "$n" "$f1.tmp.xlsx" "$f2.tmp.xlsx" > "$data/pair_${n}.matches.tmp"
  mv "$f1.tmp.xlsx" "$f1"; mv "$f2.tmp.xlsx" "$f2"; mv "$data/pair_${n}.matches.tmp" "$data/pair_${n}.matches"
fi
out="$data/report_phase_${n}.txt"
echo "machine: $(nproc) cores; load average at start: $(cut -d' ' -f1-3 /proc/loadavg)" | tee "$out"
echo "report against the inner join on $n rows ($runs runs)..."
./build/bench/brelvo_report_bench "$f1" "$f2" "$data" --runs "$runs" | tee -a "$out"
if [ "$peers" = 1 ]; then
  echo "pandas report on $n rows..."
  /usr/bin/time -v -o "$data/time.tmp" /usr/bin/python3 bench/peers/pandas_report.py "$f1" "$f2" \
    "$data/out_pandas_report_${n}.xlsx" > "$data/stdout.tmp" 2> "$data/stderr.tmp" || {
    echo "pandas failed:"; cat "$data/stderr.tmp"; exit 1; }
  awk -F': ' '/Elapsed \(wall clock\)/ {print "pandas wall", $2} /Maximum resident set size/ {print "pandas maxrss", $2}
              /User time \(seconds\)/ {u = $2} /System time \(seconds\)/ {print "pandas cpu", u + $2}' \
    "$data/time.tmp" | tee -a "$out"
  sed 's/^/pandas /' "$data/stdout.tmp" "$data/stderr.tmp" | tee -a "$out"
  rm -f "$data/out_pandas_report_${n}.xlsx"
fi
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$out"
awk '
  function secs(t,   p, n, s) { n = split(t, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; return s }
  /^time join / {jw = $3; jc = $6} /^time report / {rw = $3; rc = $6} /^time report_whole/ {ww = $3; wc = $6}
  /^time join_versions/ {vjw = $3; vjc = $6} /^time report_versions/ {vrw = $3; vrc = $6}
  /^mem join_peak/ {jm = $3} /^mem report_peak/ {rm = $3}
  /^pandas wall/ {pw = secs($3)} /^pandas cpu/ {pc = $3} /^pandas maxrss/ {pm = $3}
  END {
    printf "report %.3f s (CPU %.3f s) / inner join %.3f s (CPU %.3f s) = %.2fx wall, %.2fx CPU (target <= 2)\n", rw, rc, jw, jc, rw / jw, rc / jc
    printf "two versions of file 1: report %.3f s (CPU %.3f s) / inner join %.3f s (CPU %.3f s) = %.2fx wall, %.2fx CPU\n", vrw, vrc, vjw, vjc, vrw / vjw, vrc / vjc
    printf "peak memory: report %.0f MB / inner join %.0f MB = %.2fx (target <= 1.5)\n", rm / 1024, jm / 1024, rm / jm
    if (pw != "") printf "pandas report %.1f s (CPU %.1f s, %.0f MB) / whole report job %.3f s (CPU %.3f s) = %.0fx wall, %.0fx CPU (target >= 30)\n", pw, pc, pm / 1024, ww, wc, pw / ww, pc / wc
  }' "$out"
