#!/usr/bin/env bash
# Renders the PNG icons in data/icons/ from the one drawn source,
# data/icons/brelvo-excel-comparator.svg. Run it after editing the SVG and
# commit the PNGs it writes (the build and the installed package use them).
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing (package librsvg2-bin)" >&2; exit 1; }
for size in 16 32 48 64 128 256; do
  mkdir -p "${size}x${size}"
  rsvg-convert -w "$size" -h "$size" brelvo-excel-comparator.svg -o "${size}x${size}/brelvo-excel-comparator.png"
done
echo "Icons written under data/icons/."
