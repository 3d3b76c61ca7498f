#!/usr/bin/env bash
# On the low screens of many office laptops (1366x768, 1024x768) the
# program, maximised by a real window manager (openbox), must lie wholly on
# the screen, its title bar included: nothing of the window, the status line
# at its bottom least of all, may sit beyond the screen's edge, where no
# scrolling can reach it. (What the window shows when scrolled to its end is
# checked inside the program by ContentScrollTest at these sizes.)
# Usage: small_screen_test.sh PROGRAM
set -euo pipefail
program=$1
for tool in xvfb-run openbox xdotool xwininfo xprop; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done

if [ "${2:-}" != --on-screen ]; then
  for screen in 1366x768 1024x768; do
    xvfb-run -a -s "-screen 0 ${screen}x24" "$0" "$program" --on-screen "$screen"
  done
  exit 0
fi

screen=$3
screen_width=${screen%x*}
screen_height=${screen#*x}
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# As on a desktop, the window manager is running before the program starts.
for _ in $(seq 1 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
"$program" &
pid=$!
trap 'kill "$pid" "$wm" 2>/dev/null || true; wait 2>/dev/null || true' EXIT

# The window, once managed and maximised by the window manager: then its
# geometry no longer changes. The program asks for the maximised state
# itself, so that state alone does not say openbox has framed the window
# yet; the frame extents openbox sets when it takes the window in do. On a
# loaded machine openbox can be slow to get there, hence three equal
# samples in a row rather than two.
win=""
last=""
same=0
stable=""
for _ in $(seq 1 150); do
  sleep 0.2
  kill -0 "$pid" 2>/dev/null || { echo "$screen: the program ended"; exit 1; }
  [ -n "$win" ] || win=$(xdotool search --onlyvisible --name '^Brelvo Excel Comparator$' 2>/dev/null | head -1 || true)
  [ -n "$win" ] || continue
  xprop -id "$win" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_MAXIMIZED_VERT || continue
  xprop -id "$win" _NET_FRAME_EXTENTS 2>/dev/null | grep -q = || continue
  now=$(xwininfo -id "$win" | awk '/Absolute upper-left [XY]|Width|Height/ {printf "%s ", $NF}')
  if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; fi
  last=$now
  if [ "$same" -ge 2 ]; then stable=1; break; fi
done
[ -n "$win" ] || { echo "$screen: no window appeared"; exit 1; }
[ -n "$stable" ] || { echo "$screen: the window was not maximised (last geometry: ${last:-none})"; exit 1; }
read -r x y width height <<<"$last"
echo "$screen: window at ${x},${y}, ${width}x${height}"
# The title bar above the window is drawn by openbox: the window starts below it.
[ "$y" -gt 0 ] || { echo "$screen: no title bar above the window"; exit 1; }
if [ $((x + width)) -gt "$screen_width" ] || [ $((y + height)) -gt "$screen_height" ]; then
  echo "$screen: the window reaches beyond the screen (right edge $((x + width)), bottom $((y + height)))"
  exit 1
fi
