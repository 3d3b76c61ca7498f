#!/usr/bin/env bash
# Takes the README's screenshot: starts the built program on a virtual
# 1024x768 display (the window's minimum size, so it fills the screen as a
# maximised window would) and captures the whole screen to docs/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/brelvo-excel-comparator}
out=docs/screenshot.png
if [ "${BRELVO_SCREENSHOT_DISPLAY:-}" != 1 ]; then
  mkdir -p docs
  BRELVO_SCREENSHOT_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$program"
fi
"$program" &
pid=$!
sleep 3
import -window root "$out"
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "Wrote $out"
