#!/usr/bin/env bash
# Builds the benchmark, generates the workbook pairs, runs this program's job
# benchmark and the peer scripts on the same files, and prints a table of
# medians, peak memory and ratios.
#
#   bench/run.sh [--runs N] [--peer-runs N] [--no-peers] [--no-csv | --csv-only]
#                [--calamine PATH | --calamine-only PATH] [ROWS...]
#
# ROWS defaults to "100000 1000000". Pairs are generated once into
# build/bench-data/ (reused when present); raw outputs go there as well.
# --no-csv leaves out the .csv phase and the CSV job; --csv-only runs them alone.
# --calamine PATH (or BRELVO_CALAMINE=PATH) adds the calamine phase, PATH being
# a build of calamine_read, a peer built apart from this project (see the
# README); --calamine-only PATH runs that phase alone.
# Installs the peers' packages (Debian python3-pandas, python3-xlsxwriter, python3-odf,
# time; npm "xlsx" and "@duckdb/node-api" pinned by bench/peers/package-lock.json)
# when missing.
set -euo pipefail
caller_dir=$(pwd)  # a relative --calamine PATH is the caller's
cd "$(dirname "$0")/.."
root=$(pwd)

runs=3
peer_runs=1
peers=1
csv_phase=1
csv_only=0
calamine="${BRELVO_CALAMINE:-}"
calamine_only=0
sizes=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --peer-runs) peer_runs="$2"; shift 2 ;;
    --no-peers) peers=0; shift ;;
    --no-csv) csv_phase=0; shift ;;
    --csv-only) csv_only=1; shift ;;
    --calamine) calamine="$2"; shift 2 ;;
    --calamine-only) calamine="$2"; calamine_only=1; shift 2 ;;
    -h|--help) sed -n '2,18p' "$0"; exit 0 ;;
    *) sizes+=("$1"); shift ;;
  esac
done
[ ${#sizes[@]} -gt 0 ] || sizes=(100000 1000000)
[ -z "$calamine" ] || [[ "$calamine" = /* ]] || calamine="$caller_dir/$calamine"
if [ -n "$calamine" ] && [ ! -x "$calamine" ]; then
  echo "calamine_read not found or not executable: $calamine" >&2; exit 2
fi
[ "$calamine_only" = 0 ] || peers=0  # the phase's one peer is the one named

data="$root/build/bench-data"
mkdir -p "$data"

./scripts/install-deps.sh
if [ "$peers" = 1 ]; then
  need=()
  packages=(python3-pandas python3-openpyxl python3-xlsxwriter python3-xlrd python3-odf time)
  [ "$csv_only" = 1 ] && packages=(python3-pandas)  # the .csv phase's one peer
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
  done
  command -v node >/dev/null || need+=(nodejs)  # SheetJS, and DuckDB for the CSV job
  command -v npm >/dev/null || need+=(npm)
  [ "$csv_only" = 1 ] || command -v soffice >/dev/null || need+=(libreoffice-calc-nogui)
  if [ ${#need[@]} -gt 0 ]; then
    SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${need[@]}"
  fi
  if [ ! -d bench/peers/node_modules/xlsx ] || [ ! -d bench/peers/node_modules/@duckdb/node-api ]; then
    (cd bench/peers && npm ci --no-audit --no-fund)
  fi
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target brelvo_bench_gen brelvo_bench brelvo_key_columns_bench brelvo_xls_bench brelvo_ods_bench \
  brelvo_xlsb_bench brelvo_csv_bench brelvo_job_once brelvo_read_once

load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2/1048576}' /proc/meminfo); load average at start: $(load)" \
  | tee "$data/machine.txt"

# Runs a peer under GNU time; appends its wall time, peak memory and row count.
run_peer() {  # name rows command...
  local name="$1" n="$2"; shift 2
  local out="$data/peer_${name}_${n}.txt"
  : > "$out"
  for ((i = 0; i < peer_runs; i++)); do
    /usr/bin/time -v -o "$data/time.tmp" "$@" "$data/out_${name}_${n}.xlsx" > "$data/stdout.tmp" 2> "$data/stderr.tmp" || {
      echo "$name failed on $n rows:"; cat "$data/stderr.tmp"; return 1; }
    awk -F': ' '/Elapsed \(wall clock\)/ {print "wall", $2} /Maximum resident set size/ {print "maxrss", $2}
                /User time \(seconds\)/ {u = $2} /System time \(seconds\)/ {print "cpu", u + $2}' \
      "$data/time.tmp" >> "$out"
    grep '^rows ' "$data/stdout.tmp" >> "$out"
    sed 's/^/detail /' "$data/stderr.tmp" >> "$out"
    rm -f "$data/out_${name}_${n}.xlsx"
  done
}

# The median of a[1..n], for the awk programs that summarise alternated rounds.
awk_median='function med(a, n,   i, j, t) { for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
                                         return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }'

# The generator's pair of n rows, with its count of matches, made once.
ensure_pair() {  # rows
  local n="$1" f1="$data/pair_${1}_1.xlsx" f2="$data/pair_${1}_2.xlsx"
  if [ ! -f "$f1" ] || [ ! -f "$f2" ] || [ ! -f "$data/pair_${n}.matches" ]; then
    echo "generating the $n-row pair..."
    ./build/bench/brelvo_bench_gen "$n" "$f1.tmp.xlsx" "$f2.tmp.xlsx" > "$data/pair_${n}.matches.tmp"
    mv "$f1.tmp.xlsx" "$f1"; mv "$f2.tmp.xlsx" "$f2"; mv "$data/pair_${n}.matches.tmp" "$data/pair_${n}.matches"
  fi
}
# The .xls table (65,535 rows under the header, saved as Excel 97 by
# LibreOffice) and the .xlsx it was saved from, made once.
ensure_xls_table() {
  local xt="$data/xls_table.xlsx" xb="$data/xls_table.xls"
  if [ ! -f "$xb" ]; then
    ./build/bench/brelvo_bench_gen 65535 "$xt" "$data/xls_other.xlsx" > /dev/null
    soffice --headless --convert-to 'xls:MS Excel 97' --outdir "$data" "$xt" > /dev/null
  fi
}
# The 100,000-row .ods table (saved by LibreOffice) and its .xlsx, made once.
ensure_ods_table() {
  local ot="$data/ods_table.xlsx" ob="$data/ods_table.ods"
  if [ ! -f "$ob" ]; then
    ./build/bench/brelvo_bench_gen 100000 "$ot" "$data/ods_other.xlsx" > /dev/null
    soffice --headless --convert-to ods --outdir "$data" "$ot" > /dev/null
  fi
}

# The calamine phase, when --calamine or BRELVO_CALAMINE names a build of
# calamine_read (calamine, the Rust reader, as a peer built apart from this
# project): one read of the first sheet of each workbook in a fresh process,
# by the program (brelvo_read_once: list the sheets, read the first) and by
# calamine (open the workbook, which reads its sheet list; read the first
# sheet's range; look at every cell), whole processes under /usr/bin/time,
# alternated round by round on the same files: file 1 of the largest pair
# (.xlsx), the 65,535-row .xls and its .xlsx twin, the 100,000-row .ods and
# the 100,000-row .xlsb, each where it has been made. calamine reads no
# delimited text. Medians of the rounds; the row counts of both are checked
# against each other (calamine's range counts the header row).
calamine_phase() {
  local out="$data/calamine_phase.txt" files=() f i who
  f="$data/pair_${sizes[-1]}_1.xlsx"; [ -f "$f" ] && files+=("$f")
  for f in "$data/xls_table.xls" "$data/xls_table.xlsx" "$data/ods_table.ods" "$data/xlsb_table_100000.xlsb"; do
    [ -f "$f" ] && files+=("$f")
  done
  : > "$out"
  echo "calamine phase ($runs rounds, program and calamine alternated; $calamine)..."
  for ((i = 0; i < runs; i++)); do
    for f in "${files[@]}"; do
      for who in brelvo calamine; do
        local cmd=(./build/bench/brelvo_read_once "$f")
        [ "$who" = brelvo ] || cmd=("$calamine" "$f")
        /usr/bin/time -f "$who ${f##*/} time %e %U %S %M" -a -o "$out" "${cmd[@]}" \
          | awk -v w="$who" -v f="${f##*/}" '/^rows / {print w, f, "rows", $2}' >> "$out"
      done
    done
  done
  awk "$awk_median"'
       $3 == "time" { k = $1 SUBSEP $2; n[k]++; w[k, n[k]] = $4; c[k, n[k]] = $5 + $6; if ($7 > m[k]) m[k] = $7; if (!($2 in seen)) { seen[$2] = 1; files[++nf] = $2 } }
       $3 == "rows" { rows[$1, $2] = $4 }
       END { printf "%-24s | %-26s | %-26s | %-20s |\n", "first sheet read", "program", "calamine", "calamine / program";
             printf "%-24s | %8s %8s %8s | %8s %8s %8s | %6s %6s %6s | rows\n", "", "wall", "CPU", "peak", "wall", "CPU", "peak", "wall", "CPU", "peak";
             for (j = 1; j <= nf; j++) {
               f = files[j]
               for (who = 1; who <= 2; who++) {
                 k = (who == 1 ? "brelvo" : "calamine") SUBSEP f
                 for (i = 1; i <= n[k]; i++) { ww[i] = w[k, i]; cc[i] = c[k, i] }
                 mw[who] = med(ww, n[k]); mc[who] = med(cc, n[k]); mm[who] = m[k] / 1024 }
               agree = (rows["calamine", f] == rows["brelvo", f] + 1) ? "agree" : "DIFFER"
               printf "%-24s | %6.2f s %6.2f s %5.0f MB | %6.2f s %6.2f s %5.0f MB | %5.1fx %5.1fx %5.1fx | %s (%s; calamine %s with the header)\n",
                      f, mw[1], mc[1], mm[1], mw[2], mc[2], mm[2], mw[2] / mw[1], mc[2] / mc[1], mm[2] / mm[1], agree, rows["brelvo", f], rows["calamine", f] } }' \
    "$out" | tee "$data/calamine_table.txt"
}

if [ "$calamine_only" = 1 ]; then
  ensure_pair "${sizes[-1]}"
  if command -v soffice >/dev/null; then ensure_xls_table; ensure_ods_table; fi
  if [ ! -f "$data/xlsb_table_100000.xlsb" ]; then  # written by the .xlsb bench from the 100,000-row pair
    ensure_pair 100000
    ./build/bench/brelvo_xlsb_bench "$data/pair_100000_1.xlsx" "$data/xlsb_table_100000.xlsb" --runs 1 > /dev/null
  fi
  calamine_phase
  echo "load average at end: $(load)" | tee -a "$data/machine.txt"
  exit 0
fi

# The .csv phase: a 1,000,000-row × 8 delimited text (';', UTF-8, quoted
# descriptions) written by the generator, read by the program (as the window
# reads it) and by pandas' C parser keeping every value as text, on the same
# file in the same run. Figures to reach: pandas wall / program wall >= 3,
# and the program's peak memory no more than its table plus a small constant.
csv_phase() {
  local csv="$data/csv_1000000.csv"
  if [ ! -f "$csv" ]; then
    ./build/bench/brelvo_bench_gen --csv 1000000 "$csv.tmp" && mv "$csv.tmp" "$csv"
  fi
  echo ".csv phase ($runs runs; pandas $peer_runs), $(du -m "$csv" | cut -f1) MB..."
  ./build/bench/brelvo_csv_bench "$csv" --runs "$runs" | tee "$data/csv_phase.txt"
  if [ "$peers" = 1 ]; then
    for ((i = 0; i < peer_runs; i++)); do
      /usr/bin/python3 bench/peers/pandas_csv_read.py "$csv" | tee -a "$data/csv_phase.txt"
    done
  fi
  awk '/^csv_floor/ {fw = $2; fc = $3} /^csv_read/ {w = $2; c = $3}
       /^rows/ {for (i = 1; i < NF; i++) v[$i] = $(i + 1)}
       /^pandas_csv/ {p = (p == "" || $2 < p) ? $2 : p; pc = $3; pm = $5}
       END { printf ".csv read CPU %.3f s = %.1f x its floor (the file read and scanned) %.3f s (wall %.3f s)\n", c, c / fc, fc, fw;
             printf ".csv read wall %.3f s, CPU %.3f s; table %.1f MB (filled %.1f MB); peak RSS %.1f MB, %.1f MB before reading; peak - table %.1f MB\n",
                    w, c, v["table_mb"], v["table_used_mb"], v["peak_rss_mb"], v["baseline_rss_mb"], v["peak_rss_mb"] - v["table_used_mb"];
             if (p != "") printf "pandas wall %.3f s, CPU %.3f s, peak RSS %.1f MB; pandas / program wall %.1fx (target >= 3x), CPU %.1fx\n", p, pc, pm, p / w, pc / c }' \
    "$data/csv_phase.txt"
}
# The CSV job: the whole comparison job on the CSV twins of the 1,000,000-row
# pair (read both, keys trimmed and lower-cased, rows of file 1 whose key is
# in file 2, written as .xlsx) by the program in one process
# (brelvo_job_once), and by DuckDB on 8 threads writing a delimited text
# (bench/peers/duckdb_csv_job.js), whole processes under /usr/bin/time,
# alternated round by round. Figure to reach: DuckDB wall / program wall
# >= 1.5, medians of the rounds.
csv_job_phase() {
  local c1="$data/csv_1000000.csv" c2="$data/csv2_1000000.csv"
  [ -f "$c1" ] || { ./build/bench/brelvo_bench_gen --csv 1000000 "$c1.tmp" && mv "$c1.tmp" "$c1"; }
  [ -f "$c2" ] || { ./build/bench/brelvo_bench_gen --csv2 1000000 "$c2.tmp" > /dev/null && mv "$c2.tmp" "$c2"; }
  local out="$data/csv_job.txt"
  : > "$out"
  echo "CSV job ($runs rounds, program and DuckDB alternated)..."
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f "brelvo wall %e cpu %U %S rss %M" -a -o "$out" ./build/bench/brelvo_job_once "$c1" "$c2" "$data/csv_job_out.xlsx" \
      | awk '/^info rows/ {print "brelvo rows", $3}' >> "$out"
    echo "brelvo bytes $(stat -c %s "$data/csv_job_out.xlsx")" >> "$out"
    if [ "$peers" = 1 ]; then
      /usr/bin/time -f "duckdb wall %e cpu %U %S rss %M" -a -o "$out" node bench/peers/duckdb_csv_job.js "$c1" "$c2" "$data/csv_job_out.csv" 8 \
        | sed 's/^/duckdb /' >> "$out"
    fi
  done
  rm -f "$data/csv_job_out.xlsx" "$data/csv_job_out.csv"
  awk "$awk_median"'
       $2 == "wall" { n[$1]++; w[$1, n[$1]] = $3; c[$1, n[$1]] = $5 + $6; if ($8 > m[$1]) m[$1] = $8 }
       $2 == "rows" { rows[$1] = $3 } $2 == "bytes" { bytes = $3 }
       END { for (who in n) { for (i = 1; i <= n[who]; i++) { ww[i] = w[who, i]; cc[i] = c[who, i] }
                              mw[who] = med(ww, n[who]); mc[who] = med(cc, n[who]) }
             printf "CSV job, program: wall %.2f s, CPU %.2f s, peak %.0f MB, %s rows, .xlsx %.1f MB\n", mw["brelvo"], mc["brelvo"], m["brelvo"] / 1024, rows["brelvo"], bytes / 1e6;
             if ("duckdb" in n) printf "CSV job, DuckDB 8 threads: wall %.2f s, CPU %.2f s, peak %.0f MB, %s rows; DuckDB / program wall %.2fx (target >= 1.5x), CPU %.2fx\n",
                                       mw["duckdb"], mc["duckdb"], m["duckdb"] / 1024, rows["duckdb"], mw["duckdb"] / mw["brelvo"], mc["duckdb"] / mc["brelvo"] }' "$out"
}

if [ "$csv_only" = 1 ]; then
  csv_phase
  csv_job_phase
  echo "load average at end: $(load)" | tee -a "$data/machine.txt"
  exit 0
fi

for n in "${sizes[@]}"; do
  f1="$data/pair_${n}_1.xlsx" f2="$data/pair_${n}_2.xlsx"
  ensure_pair "$n"
  echo "brelvo on $n rows ($runs runs)..."
  ./build/bench/brelvo_bench "$f1" "$f2" "$data/out_brelvo_${n}.xlsx" --runs "$runs" | tee "$data/brelvo_${n}.txt"
  if [ "$peers" = 1 ]; then
    echo "pandas + openpyxl on $n rows..."
    run_peer pandas "$n" /usr/bin/python3 bench/peers/pandas_job.py "$f1" "$f2"
    echo "SheetJS on $n rows..."
    run_peer sheetjs "$n" node --max-old-space-size=16384 bench/peers/sheetjs_job.js "$f1" "$f2"
  fi
done

# The keys of several columns: the job on the largest pair keyed on "Codice"
# alone and on two columns, in the same runs. Figure to reach: the job keyed
# on two columns takes no more than 1.3 x the job keyed on one.
n="${sizes[-1]}"
echo "keys of two columns on $n rows ($runs runs)..."
./build/bench/brelvo_key_columns_bench "$data/pair_${n}_1.xlsx" "$data/pair_${n}_2.xlsx" "$data/out_keys_${n}.xlsx" \
  --runs "$runs" | tee "$data/key_columns_${n}.txt"
awk '/^ratio/ {printf "key of %s: whole %.2f x (CPU %.2f x), run %.2f x (CPU %.2f x) the one-column job (target <= 1.3)\n",
               substr($2, 1, index($2, "/") - 1), $4, $5, $7, $8}' "$data/key_columns_${n}.txt"

# The .xls phase: a table of 65,535 rows under its header (as many as an
# .xls sheet holds), written as .xlsx by the generator and saved as Excel 97
# by LibreOffice, read by the program (both files) and by xlrd, on the same
# files in the same run. Figures to reach: xlrd CPU / .xls CPU >= 15, and
# .xls CPU / .xlsx CPU <= 0.6.
if command -v soffice >/dev/null; then
  xt="$data/xls_table.xlsx" xb="$data/xls_table.xls"
  ensure_xls_table
  echo ".xls phase ($runs runs; xlrd $peer_runs)..."
  ./build/bench/brelvo_xls_bench "$xb" "$xt" --runs "$runs" | tee "$data/xls_phase.txt"
  # Cold: one browse (list, then read the first sheet) in a fresh process,
  # the .xls and its .xlsx twin alternated round by round.
  for ((i = 0; i < runs; i++)); do
    for f in "$xb" "$xt"; do
      /usr/bin/time -f "cold_${f##*.} %e %U %S %M %R" -a -o "$data/xls_phase.txt" ./build/bench/brelvo_read_once "$f" > /dev/null
    done
  done
  if [ "$peers" = 1 ]; then
    for ((i = 0; i < peer_runs; i++)); do /usr/bin/python3 bench/peers/xlrd_read.py "$xb" | tee -a "$data/xls_phase.txt"; done
  fi
  awk "$awk_median"'
       /^cold_/ { k = $1; n[k]++; w[k, n[k]] = $2; c[k, n[k]] = $3 + $4; if ($5 > m[k]) m[k] = $5; pf[k] = $6 }
       /^xls_floor/ {xf = $3} /^xlsx_floor/ {tf = $3}
       /^xls_read/ {x = $3} /^xlsx_read/ {t = $3} /^xlrd_cpu/ {p = (p == "" || $2 < p) ? $2 : p}
       END { printf ".xls read CPU %.3f s = %.1f x its floor %.3f s (read + scan of the file); .xlsx read CPU %.3f s = %.1f x its floor %.3f s\n", x, x / xf, xf, t, t / tf, tf;
             printf ".xls / .xlsx %.2f (target <= 0.6)\n", x / t;
             for (k in n) { for (i = 1; i <= n[k]; i++) { ww[i] = w[k, i]; cc[i] = c[k, i] } cw[k] = med(ww, n[k]); cc_[k] = med(cc, n[k]) }
             if ("cold_xls" in n) printf "cold browse in a fresh process: .xls wall %.2f s, CPU %.2f s, peak %.1f MB, %d page faults; .xlsx wall %.2f s, CPU %.2f s, peak %.1f MB; .xls / .xlsx wall %.2f, CPU %.2f (target <= 1)\n",
                                         cw["cold_xls"], cc_["cold_xls"], m["cold_xls"] / 1024, pf["cold_xls"], cw["cold_xlsx"], cc_["cold_xlsx"], m["cold_xlsx"] / 1024, cw["cold_xls"] / cw["cold_xlsx"], cc_["cold_xls"] / cc_["cold_xlsx"];
             if (p != "") printf "xlrd CPU %.3f s; xlrd / .xls %.1fx (target >= 15x)\n", p, p / x }' "$data/xls_phase.txt"
else
  echo "note: soffice is missing; no .xls phase"
fi

# The .ods phase: the generator's 100,000-row table saved by LibreOffice as
# .ods, read by the program against the floor of inflating (ISA-L), checking
# and scanning its content.xml, and the former libzip + zlib figure (and next
# to the program's .xlsx read of the same table), and by pandas' own .ods
# reader (odfpy) on the same file. Figures to reach: .ods read CPU <= 2 x the
# former figure's CPU, and odfpy CPU / .ods read CPU >= 100.
if command -v soffice >/dev/null; then
  ot="$data/ods_table.xlsx" ob="$data/ods_table.ods"
  ensure_ods_table
  echo ".ods phase ($runs runs; odfpy $peer_runs)..."
  ./build/bench/brelvo_ods_bench "$ob" "$ot" --runs "$runs" | tee "$data/ods_phase.txt"
  if [ "$peers" = 1 ]; then
    for ((i = 0; i < peer_runs; i++)); do /usr/bin/python3 bench/peers/odf_read.py "$ob" | tee -a "$data/ods_phase.txt"; done
  fi
  awk '/^floor/ {f = $3} /^zlib_figure/ {z = $3} /^ods_list/ {l = $3} /^ods_read/ {r = $3} /^ods_browse/ {b = $3} /^xlsx_read/ {x = $3}
       /^odf_cpu/ {p = (p == "" || $2 < p) ? $2 : p}
       END { printf ".ods read CPU %.3f s = %.2f x floor %.3f s (ISA-L inflate + CRC + scan of content.xml); list + read %.2f x floor; .xlsx read %.3f s\n",
                    r, r / f, f, (l + r) / f, x;
             printf ".ods browse (sheets listed and the first read in one pass) CPU %.3f s = %.2f x floor (target <= 1.5)\n", b, b / f;
             printf "former figure (libzip + zlib inflate + scan) %.3f s; .ods read / it %.2f (target <= 2)\n", z, r / z;
             if (p != "") printf "odfpy CPU %.3f s; odfpy / .ods read %.0fx (target >= 100x)\n", p, p / r }' "$data/ods_phase.txt"
else
  echo "note: soffice is missing; no .ods phase"
fi


# The .xlsb phase: file 1 of the 100,000-row pair written again as .xlsb by
# the tests' BIFF12 writer (LibreOffice cannot write .xlsb), read by the
# program from both files in the same run. Figure to reach: .xlsb CPU /
# .xlsx CPU <= 1 (no slower), with no cell read differently.
xt="$data/pair_100000_1.xlsx" xb="$data/xlsb_table_100000.xlsb"
if [ -f "$xt" ]; then
  echo ".xlsb phase ($runs runs)..."
  ./build/bench/brelvo_xlsb_bench "$xt" "$xb" --runs "$runs" | tee "$data/xlsb_phase.txt"
  awk '/^xlsb_floor/ {bf = $3} /^xlsx_floor/ {tf = $3} /^xlsb_read/ {b = $3} /^xlsx_read/ {t = $3}
       END { printf ".xlsb read CPU %.3f s = %.1f x its floor %.3f s (ISA-L inflate + CRC of its binary parts); .xlsx read CPU %.3f s = %.1f x its floor %.3f s\n", b, b / bf, bf, t, t / tf, tf;
             printf ".xlsb / .xlsx %.2f (target <= 1)\n", b / t }' \
    "$data/xlsb_phase.txt"
else
  echo "note: no 100000-row pair in this run; no .xlsb phase"
fi

[ -z "$calamine" ] || calamine_phase
if [ "$csv_phase" = 1 ]; then
  csv_phase
  csv_job_phase
fi
echo "load average at end: $(load)" | tee -a "$data/machine.txt"

/usr/bin/python3 bench/report.py "$data" "$runs" "${sizes[@]}"
