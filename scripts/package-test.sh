#!/usr/bin/env bash
# Builds the Debian package, installs it with apt (so its declared
# dependencies must resolve), starts the installed program under Xvfb and
# checks that its window opens with the program's icon, then removes the
# package again. Leaves the machine as it found it; safe to run repeatedly.
# Needs root (or sudo) for apt-get.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

PACKAGE=brelvo-excel-comparator
PROGRAM=/usr/bin/$PACKAGE
TITLE="Brelvo Excel Comparator"
BUILD=build-package
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

fail() { echo "package test FAILED: $*" >&2; exit 1; }
step() { echo "== $*"; }
installed() { dpkg-query -W -f='${Status}' "$PACKAGE" 2>/dev/null | grep -q "install ok installed"; }
remove_package() {
  if installed; then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get remove -y -q "$PACKAGE" >/dev/null
  fi
}

# A run that was stopped half-way may have left the package installed.
remove_package
trap remove_package EXIT

step "Building the package (Release, in $BUILD/)"
rm -f "$BUILD"/"$PACKAGE"_*.deb
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DBRELVO_TESTS=OFF -DBRELVO_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target "$PACKAGE"
(cd "$BUILD" && cpack -G DEB >/dev/null) || fail "cpack could not build the package"
debs=("$BUILD"/"$PACKAGE"_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one $PACKAGE .deb in $BUILD/"
deb=$(realpath "${debs[0]}")

step "Checking the package's control data and contents"
dpkg-deb -I "$deb"
depends=$(dpkg-deb -f "$deb" Depends)
# Every shared library the executable needs must come from a package that
# Depends names, and the libraries the program is built on must be among them.
extracted=$(mktemp -d)
dpkg-deb -x "$deb" "$extracted"
binary="$extracted/usr/bin/$PACKAGE"
needed=$(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
resolved=$(ldd "$binary")
rm -rf "$extracted"
depends_names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
for lib in $needed; do
  path=$(awk -v lib="$lib" '$1 == lib && $2 == "=>" { print $3 }' <<<"$resolved")
  [ -n "$path" ] && [ "$path" != "not" ] || fail "$lib, needed by the program, is not on this system"
  owner=$( (dpkg -S "$path" 2>/dev/null || dpkg -S "$(realpath "$path")" 2>/dev/null || true) | head -n1 | cut -d: -f1)
  [ -n "$owner" ] || fail "no installed package provides $path"
  grep -qxF "$owner" <<<"$depends_names" || fail "Depends does not name $owner (for $lib): $depends"
done
for pkg in libtk8.6 libtcl8.6 libxlsxwriter libzip libpcre2-8 libicu; do
  grep -q "$pkg" <<<"$depends" || fail "Depends does not name $pkg: $depends"
done
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
expected=(./usr/bin/$PACKAGE ./usr/share/applications/$PACKAGE.desktop
          ./usr/share/icons/hicolor/scalable/apps/$PACKAGE.svg)
for size in 16 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/$PACKAGE.png")
done
for path in "${expected[@]}"; do
  grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done

step "Installing $deb with apt-get"
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "$deb" || fail "apt-get could not install the package"
installed || fail "the package is not installed after apt-get install"
[ -x "$PROGRAM" ] || fail "$PROGRAM is missing after the install"
for size in 16 32 48 64 128 256; do
  actual=$(identify -format '%wx%h' "/usr/share/icons/hicolor/${size}x${size}/apps/$PACKAGE.png")
  [ "$actual" = "${size}x${size}" ] || fail "the installed ${size}x${size} icon is $actual"
done
desktop-file-validate /usr/share/applications/$PACKAGE.desktop || fail "the installed desktop entry is invalid"

step "Starting $PROGRAM under Xvfb"
# The check runs inside the Xvfb session: start the program, wait for its
# window by title, check that the window carries the icon, then close it.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -s "$PROGRAM" "$TITLE" <<'INNER' || fail "the installed program did not open its window"
set -euo pipefail
program=$1 title=$2
log=$(mktemp)
"$program" >"$log" 2>&1 &
pid=$!
window=""
for _ in $(seq 1 100); do
  window=$(xdotool search --name "^${title}\$" 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "the program ended before opening its window:"; cat "$log"; exit 1; }
  sleep 0.1
done
[ -n "$window" ] || { echo "no window titled '$title' after 10 s"; kill "$pid"; exit 1; }
echo "window $window is open: $(xwininfo -id "$window" | grep -E 'Width|Height' | tr -s ' ' | tr '\n' ' ')"
# The first number of _NET_WM_ICON is the width of the largest icon image.
icon=$(xprop -id "$window" -notype -len 8 -f _NET_WM_ICON 32c _NET_WM_ICON)
[ "$icon" = "_NET_WM_ICON = 256" ] || { echo "the window has no icon: $icon"; kill "$pid"; exit 1; }
# The desktop ties the window to the menu entry by its class.
class=$(xprop -id "$window" -notype WM_CLASS)
[ "$class" = 'WM_CLASS = "brelvo-excel-comparator", "Brelvo-excel-comparator"' ] ||
  { echo "unexpected window class: $class"; kill "$pid"; exit 1; }
kill "$pid"
wait "$pid" 2>/dev/null || true
rm -f "$log"
INNER

step "Removing the package"
remove_package
! installed || fail "the package is still installed after apt-get remove"
[ ! -e "$PROGRAM" ] || fail "$PROGRAM is still there after the removal"
echo "Package test passed."
