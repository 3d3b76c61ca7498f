#!/bin/sh
# Runs a planted fault and passes only when the run fails AND the sanitizer
# reported it (a run that fails for another reason does not count).
#   expect_report.sh PROGRAM MODE REGEX
program=$1 mode=$2 regex=$3
out=$("$program" "$mode" 2>&1)
rc=$?
if [ "$rc" -eq 0 ]; then
  echo "planted fault '$mode' did not fail the run:"; echo "$out"; exit 1
fi
if ! printf '%s\n' "$out" | grep -Eq "$regex"; then
  echo "planted fault '$mode' failed (exit $rc) without the expected report /$regex/:"; echo "$out"; exit 1
fi
echo "planted fault '$mode': exit $rc with the report"
