#!/usr/bin/env bash
# Builds the Windows program and its tests (scripts/build-windows.sh, which
# installs what it needs and reuses the libraries' prefix when present) and
# tests them under Wine, on an Xvfb screen:
#   1. the headless core tests and the window's tests, built for Windows;
#   2. the user guide's example job: the Windows build writes the same cells
#      as the Linux build (both keep their result workbooks, compared by
#      openpyxl cell by cell);
#   3. the setup program: installed silently for the current user, the
#      installed program started and its window found, then uninstalled,
#      leaving neither files, nor Start-menu entry, nor registry key.
# Every run starts from a fresh Wine prefix. Fails when any step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
start=$(date +%s)
step() { echo "== $* ($(($(date +%s) - start)) s)"; }

./scripts/build-windows.sh
BUILD=$ROOT/build-win
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")

WINE=/usr/lib/wine/wine64
export WINEPREFIX=$BUILD/wine
export WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko downloads: nothing here needs .NET or a browser engine.
export WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"

# One Xvfb screen for every step; Wine draws the windows itself.
xvfb_display=$BUILD/xvfb.display
: >"$xvfb_display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$xvfb_display" 2>"$BUILD/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$xvfb_display" ] && break; sleep 0.1; done
[ -s "$xvfb_display" ] || { cat "$BUILD/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(head -1 "$xvfb_display")
cleanup() {
  WINEPREFIX=$WINEPREFIX /usr/lib/wine/wineserver -k 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

step "the .exe's own icon and manifest"
exe=$BUILD/brelvo-excel-comparator.exe
icon=$BUILD/exe-icon.ico
wrestool -x --type=group_icon --name=TK "$exe" >"$icon"
sizes=$(icotool -l "$icon" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | tr '\n' ' ')
[ "$sizes" = "16 32 48 64 128 256 " ] || { echo "the .exe's icon has the sizes '$sizes'" >&2; exit 1; }
manifest=$(wrestool -x --raw --type=24 "$exe")
[[ $manifest == *PerMonitorV2* ]] || { echo "the .exe declares no DPI awareness" >&2; exit 1; }

step "Wine prefix"
"$WINE" wineboot -i >/dev/null 2>&1
/usr/lib/wine/wineserver -w

step "core tests under Wine"
(cd "$BUILD/tests" && "$WINE" ./brelvo_core_tests.exe --gtest_brief=1)

step "window tests under Wine"
(cd "$BUILD/tests" && "$WINE" ./brelvo_ui_tests.exe --gtest_brief=1)

step "the user guide's example job, Windows against Linux"
results=$BUILD/example-results
rm -rf "$results"
mkdir -p "$results/windows" "$results/linux"
(cd "$BUILD/tests" && BRELVO_EXAMPLE_RESULTS="$results/windows" \
  "$WINE" ./brelvo_core_tests.exe --gtest_filter='UserGuideExamples.*' --gtest_brief=1)
# The Linux build of the same sources (up to date already after the test command).
if [ ! -f build/CMakeCache.txt ]; then cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRELVO_BENCH=OFF >/dev/null; fi
cmake --build build -j"$(nproc)" --target brelvo_core_tests >/dev/null
BRELVO_EXAMPLE_RESULTS="$results/linux" build/tests/brelvo_core_tests --gtest_filter='UserGuideExamples.*' --gtest_brief=1
compared=0
for linux in "$results"/linux/*.xlsx; do
  windows=$results/windows/$(basename "$linux")
  [ -f "$windows" ] || { echo "the Windows build wrote no $(basename "$linux")" >&2; exit 1; }
  if ! diff <(python3 tests/workbook/write/dump_xlsx_cells.py "$linux") \
            <(python3 tests/workbook/write/dump_xlsx_cells.py "$windows") >/dev/null; then
    echo "$(basename "$linux"): the Windows build's cells differ from the Linux build's" >&2
    exit 1
  fi
  compared=$((compared + 1))
done
[ "$compared" -gt 0 ] || { echo "no example results to compare" >&2; exit 1; }
echo "$compared results, the same cells"

setup=$ROOT/dist/BrelvoExcelComparator-$version-setup.exe
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\BrelvoExcelComparator'

# Installs silently in one mode, checks the files, the Start-menu entry and
# the uninstaller's registration, starts the installed program when asked
# and finds its window, then uninstalls and checks that all of it is gone.
#   install_and_uninstall <mode> <program folder> <Start-menu folder> <hive> <start: yes|no>
install_and_uninstall() {
  local mode=$1 dir=$2 menu=$3 hive=$4 start=$5
  "$WINE" "$setup" /S "/$mode"
  /usr/lib/wine/wineserver -w
  [ -f "$dir/brelvo-excel-comparator.exe" ] || { echo "$mode: the setup program installed nothing in $dir" >&2; exit 1; }
  [ -f "$dir/lib/tcl8.6/init.tcl" ] && [ -f "$dir/lib/tk8.6/tk.tcl" ] && [ -f "$dir/uninstall.exe" ] ||
    { echo "$mode: the installed folder is incomplete" >&2; exit 1; }
  local shortcut="$menu/Brelvo Excel Comparator.lnk"
  [ -f "$shortcut" ] || { echo "$mode: no Start-menu entry in $menu" >&2; exit 1; }
  local key="$hive\\$uninstall_key" registered
  registered=$("$WINE" reg query "$key" /v UninstallString 2>/dev/null || true)
  [[ $registered == *uninstall.exe*"/$mode"* ]] || { echo "$mode: no uninstaller registered in $hive" >&2; exit 1; }

  if [ "$start" = yes ]; then
    # Started from its installed folder, the program opens its window.
    (cd "$dir" && exec "$WINE" ./brelvo-excel-comparator.exe) &
    local app=$!
    # Asked again each second rather than with --sync: Wine makes and drops
    # windows of its own while a program starts, and xdotool stops with
    # BadWindow when one goes while it is looking at it.
    local found=no
    for _ in $(seq 60); do
      if xdotool search --onlyvisible --name '^Brelvo Excel Comparator$' >/dev/null 2>&1; then found=yes; break; fi
      sleep 1
    done
    if [ "$found" != yes ]; then
      echo "$mode: the installed program opened no window" >&2
      exit 1
    fi
    echo "window found"
    kill "$app" 2>/dev/null || true
    /usr/lib/wine/wineserver -k
    wait "$app" 2>/dev/null || true
  fi

  "$WINE" "$dir/uninstall.exe" /S "/$mode"
  /usr/lib/wine/wineserver -w
  [ ! -e "$dir" ] || { echo "$mode: the uninstaller left $dir" >&2; ls -R "$dir" >&2; exit 1; }
  [ ! -e "$shortcut" ] || { echo "$mode: the uninstaller left the Start-menu entry" >&2; exit 1; }
  if "$WINE" reg query "$key" >/dev/null 2>&1; then echo "$mode: the uninstaller left its registry key" >&2; exit 1; fi
  echo "$mode: installed, checked and uninstalled"
}

step "setup program for the current user: silent install, start, uninstall"
user_home=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -1)
install_and_uninstall CurrentUser "$user_home/AppData/Local/Programs/Brelvo Excel Comparator" \
  "$user_home/AppData/Roaming/Microsoft/Windows/Start Menu/Programs" HKCU yes

step "setup program for all users (Wine runs it as administrator): silent install, uninstall"
install_and_uninstall AllUsers "$WINEPREFIX/drive_c/Program Files/Brelvo Excel Comparator" \
  "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs" HKLM no

step "Windows tests passed"
