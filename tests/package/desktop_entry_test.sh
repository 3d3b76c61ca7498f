#!/usr/bin/env bash
# The desktop entry passes desktop-file-validate without errors, warnings or
# hints, and names what the menu and the window need.
set -euo pipefail
command -v desktop-file-validate >/dev/null || { echo "desktop-file-validate is missing (package desktop-file-utils)"; exit 1; }
entry=$1
report=$(desktop-file-validate "$entry" 2>&1) || { echo "$report"; exit 1; }
if [ -n "$report" ]; then echo "$report"; exit 1; fi
for line in "Name=Brelvo Excel Comparator" "Exec=brelvo-excel-comparator" "Icon=brelvo-excel-comparator" \
            "Terminal=false" "Categories=Office;Spreadsheet;" "StartupWMClass=Brelvo-excel-comparator"; do
  grep -qxF "$line" "$entry" || { echo "missing line: $line"; exit 1; }
done
echo "desktop entry valid"
