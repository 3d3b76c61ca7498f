#!/usr/bin/env bash
# Takes the README's screenshot: starts the built program maximised by a
# window manager (openbox) on a virtual screen tall enough for the whole
# window, and captures the screen to docs/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/brelvo-excel-comparator}
out=docs/screenshot.png
if [ "${BRELVO_SCREENSHOT_DISPLAY:-}" != 1 ]; then
  mkdir -p docs
  BRELVO_SCREENSHOT_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x1540x24" "$0" "$program"
fi
openbox &
wm=$!
sleep 1
"$program" &
pid=$!
sleep 3
import -window root "$out"
kill "$pid" "$wm"
wait "$pid" "$wm" 2>/dev/null || true
echo "Wrote $out"
