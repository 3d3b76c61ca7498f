#!/usr/bin/env bash
# End-to-end check of the benchmark of keys of two columns on a small
# generated pair: keyed on the code, and on the code twice, the job keeps
# exactly the rows of file 1 whose code occurs in file 2, as counted by the
# generator; keyed on code and category it keeps no more.
#   key_columns_smoke_test.sh GENERATOR BENCH WORKDIR
set -euo pipefail
gen="$1" bench="$2" dir="$3"
mkdir -p "$dir"
expected=$("$gen" 3000 "$dir/keys_1.xlsx" "$dir/keys_2.xlsx" | awk '/^matches/ {print $2}')
out=$("$bench" "$dir/keys_1.xlsx" "$dir/keys_2.xlsx" "$dir/keys_out.xlsx" --runs 1)
echo "$out"
rows() { awk -v w="$1_rows" '$1 == "info" && $2 == w {print $3}' <<<"$out"; }
fail=0
for job in one two_same; do
  [ "$(rows "$job")" = "$expected" ] || { echo "FAIL: $job keeps $(rows "$job") rows, expected $expected"; fail=1; }
done
[ "$(rows two)" -le "$expected" ] || { echo "FAIL: two keeps $(rows two) rows, more than $expected"; fail=1; }
grep -q '^ratio two/one whole [0-9]' <<<"$out" || { echo "FAIL: no ratio"; fail=1; }
[ ! -e "$dir/keys_out.xlsx" ] || { echo "FAIL: output not removed"; fail=1; }
rm -f "$dir"/keys_*.xlsx
exit $fail
