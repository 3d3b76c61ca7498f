#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/) and runs each one for
# a bounded time, seeded with the kept inputs of fuzz/seeds/<target>/ and
# fuzz/regressions/<target>/ and, for the workbook targets, with the shared
# workbook corpus (../shared/corpus/workbooks, skipped with a note when
# absent). Fails when a target finds a crash, a hang, a leak or a memory
# blow-up; the input is then in build-fuzz/artifacts/<target>/, to be fixed
# and kept in fuzz/regressions/<target>/ (replayed by the normal tests).
#
#   FUZZ_SECONDS=50 ./scripts/fuzz.sh [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-50}
build=build-fuzz
shared=../shared/corpus/workbooks

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRELVO_FUZZ=ON -DBRELVO_TESTS=OFF -DBRELVO_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/fuzz/fuzz_*; do
    name=$(basename "$exe")
    [ -x "$exe" ] || continue
    targets+=("$name")
  done
fi

# Seeds for the part-level target: each part of each corpus workbook, behind
# the byte that tells the driver which part of its template it replaces.
make_part_seeds() {
  local out=$1
  rm -rf "$out" && mkdir -p "$out"
  python3 - "$shared" "$out" <<'PY'
import os, re, sys, zipfile
src, out = sys.argv[1], sys.argv[2]
roles = [r'\[content_types\]\.xml', r'_rels/\.rels', r'xl/workbook\.xml', r'xl/_rels/workbook\.xml\.rels',
         r'xl/styles\.xml', r'xl/sharedstrings\.xml', r'xl/worksheets/[^/]*\.xml']
n = 0
for name in sorted(os.listdir(src)):
    try:
        z = zipfile.ZipFile(os.path.join(src, name))
        infos = z.infolist()
    except Exception:
        continue
    for info in infos:
        for role, pattern in enumerate(roles):
            if re.fullmatch(pattern, info.filename.lower().lstrip('/')) and info.file_size <= 65536:
                try:
                    data = z.read(info)
                except Exception:
                    continue
                with open(os.path.join(out, '%s-%d-%d' % (re.sub(r'\W', '_', name), role, n)), 'wb') as f:
                    f.write(bytes([role]) + data)
                n += 1
PY
}

# The leak suppressions of the tests (leaf system libraries only) hold here too.
export LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

failed=()
for target in "${targets[@]}"; do
  exe="$build/fuzz/$target"
  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  seeds=()
  for dir in "fuzz/seeds/$target" "fuzz/regressions/$target"; do [ -d "$dir" ] && seeds+=("$dir"); done
  max_len=1048576
  case "$target" in
    fuzz_keys|fuzz_inflate) max_len=65536 ;;
    fuzz_xlsx_parts)
      max_len=65537
      if [ -d "$shared" ]; then make_part_seeds "$build/seeds/$target"; seeds+=("$build/seeds/$target"); fi ;;
    *) if [ -d "$shared" ]; then seeds+=("$shared"); fi ;;
  esac
  if [ "$target" != fuzz_keys ] && [ "$target" != fuzz_inflate ] && [ ! -d "$shared" ]; then
    echo "note: $shared is absent; $target starts from its own seeds only"
  fi
  echo "== $target: ${seconds}s, seeds: ${seeds[*]:-none}"
  log="$build/$target.log"
  # -timeout: one input taking this long is a hang; -rss_limit_mb and
  # -malloc_limit_mb: a memory blow-up is a failure like a crash.
  if "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
      -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$artifacts/" \
      "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$log" | sed "s/^/  $target /"
    # The .xls reader's library runs in child processes: a sanitizer report
    # there ends only the child, and the file is refused. Count them, so that
    # a fault in the child's own code does not pass unseen.
    contained=$(grep -c -E 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$log" || true)
    if [ "$contained" -gt 0 ]; then
      echo "  $target: $contained sanitizer report(s) from child processes, contained (see $log)"
    fi
    echo "  $target corpus now: $(ls "$corpus" | wc -l) inputs"
  else
    tail -n 60 "$log"
    echo "FAIL: $target found a fault; input kept in $artifacts/ (log: $log)"
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "Fuzzing failed: ${failed[*]}"
  exit 1
fi
echo "Fuzzing passed: ${targets[*]}"
