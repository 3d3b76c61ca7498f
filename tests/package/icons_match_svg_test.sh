#!/usr/bin/env bash
# Every committed PNG icon has its size and shows the drawing of the SVG, so
# an edited SVG cannot ship with stale PNGs (scripts/make-icons.sh renders them).
set -euo pipefail
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing (package librsvg2-bin)"; exit 1; }
icons=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
for size in 16 32 48 64 128 256; do
  png="$icons/${size}x${size}/brelvo-excel-comparator.png"
  actual=$(identify -format '%wx%h' "$png")
  if [ "$actual" != "${size}x${size}" ]; then
    echo "$png is $actual, expected ${size}x${size}"; status=1; continue
  fi
  rsvg-convert -w "$size" -h "$size" "$icons/brelvo-excel-comparator.svg" -o "$tmp/fresh.png"
  # A few per cent of colour distance allows another renderer version's
  # antialiasing; a changed drawing differs in far more pixels.
  differing=$(compare -metric AE -fuzz 5% "$png" "$tmp/fresh.png" null: 2>&1 || true)
  if ! [[ "$differing" =~ ^[0-9]+$ ]] || [ "$differing" -gt $((size * size / 100)) ]; then
    echo "$png differs from the SVG in $differing pixels: run scripts/make-icons.sh"; status=1
  fi
done
[ $status -eq 0 ] && echo "icons match the SVG"
exit $status
