#!/usr/bin/env bash
# End-to-end check of the benchmark path on a small generated pair: the job
# must keep exactly the rows of file 1 whose code occurs in file 2, as counted
# independently by the generator, and stay single-threaded; the generator is
# deterministic.
#   smoke_test.sh GENERATOR BENCH WORKDIR
set -euo pipefail
gen="$1" bench="$2" dir="$3"
mkdir -p "$dir"
expected=$("$gen" 3000 "$dir/smoke_1.xlsx" "$dir/smoke_2.xlsx" | awk '/^matches/ {print $2}')
# The same arguments give the same files, byte for byte.
"$gen" 3000 "$dir/smoke_again_1.xlsx" "$dir/smoke_again_2.xlsx" >/dev/null
cmp "$dir/smoke_1.xlsx" "$dir/smoke_again_1.xlsx"
cmp "$dir/smoke_2.xlsx" "$dir/smoke_again_2.xlsx"
out=$("$bench" "$dir/smoke_1.xlsx" "$dir/smoke_2.xlsx" "$dir/smoke_out.xlsx" --runs 1)
echo "$out"
fail=0
for what in result_rows whole_rows; do
  got=$(awk -v w="$what" '$1 == "info" && $2 == w {print $3}' <<<"$out")
  if [ "$got" != "$expected" ]; then echo "FAIL: $what = '$got', expected $expected"; fail=1; fi
done
for what in rows1 rows2; do
  got=$(awk -v w="$what" '$1 == "info" && $2 == w {print $3}' <<<"$out")
  if [ "$got" != 3000 ]; then echo "FAIL: $what = '$got', expected 3000"; fail=1; fi
done
threads=$(awk '$1 == "info" && $2 == "threads" {print $3}' <<<"$out")
if [ "$threads" != 1 ]; then echo "FAIL: $threads threads"; fail=1; fi
for phase in floor1 floor2 inflate1 zlib1 read1 read2 keys1 keys2 build run write whole; do
  grep -q "^time $phase " <<<"$out" || { echo "FAIL: no time for $phase"; fail=1; }
done
grep -q '^mem peak [1-9]' <<<"$out" || { echo "FAIL: no peak memory"; fail=1; }
[ ! -e "$dir/smoke_out.xlsx" ] || { echo "FAIL: output not removed"; fail=1; }
rm -f "$dir"/smoke_*.xlsx
exit $fail
