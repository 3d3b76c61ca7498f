#!/usr/bin/env bash
# Builds the program for 64-bit Windows on Debian 12 and writes into dist/
#   BrelvoExcelComparator-<version>-setup.exe     (NSIS setup program)
#   BrelvoExcelComparator-<version>-portable.zip  (the same folder, unpacked anywhere)
# Installs the Debian packages it needs, and builds the libraries once from
# Debian's source packages into a prefix outside the checkout, keyed by their
# versions and the compiler's; a later run reuses that prefix.
#
#   scripts/build-windows.sh            everything
#   scripts/build-windows.sh deps [lib...]  only the libraries' prefix
#   scripts/build-windows.sh program    the prefix and the program (build-win/)
#   scripts/build-windows.sh prefix     prints the prefix's folder
#
# BRELVO_WINDOWS_CACHE overrides where prefixes are kept
# (default /var/cache/brelvo-windows, or ~/.cache/brelvo-windows).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
HOST=x86_64-w64-mingw32
JOBS=${JOBS:-$(nproc)}
step=${1:-all}
[ $# -gt 0 ] && shift

PACKAGES=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine64 nsis xvfb xauth xdotool
  yasm autoconf automake libtool make cmake pkg-config dpkg-dev
  icu-devtools librsvg2-bin imagemagick icoutils zip unzip python3 python3-openpyxl
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# Debian's source packages need a deb-src line for bookworm; add one in the
# format this machine's own list uses when there is none.
ensure_deb_src() {
  if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then return 1; fi
  echo "Adding bookworm's source packages to apt's lists"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    $SUDO tee /etc/apt/sources.list.d/brelvo-deb-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  else
    $SUDO tee /etc/apt/sources.list.d/brelvo-deb-src.list >/dev/null <<'EOF'
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian bookworm-updates main
deb-src http://deb.debian.org/debian-security bookworm-security main
EOF
  fi
}

install_packages() {
  local missing=() p updated=0
  if ensure_deb_src; then updated=1; fi
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ $updated -eq 1 ] || [ ${#missing[@]} -gt 0 ]; then $SUDO apt-get update -q >/dev/null; fi
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

# shellcheck source=windows/deps.sh
source "$ROOT/scripts/windows/deps.sh"

cache_root() {
  if [ -n "${BRELVO_WINDOWS_CACHE:-}" ]; then echo "$BRELVO_WINDOWS_CACHE"; return; fi
  if mkdir -p /var/cache/brelvo-windows 2>/dev/null && [ -w /var/cache/brelvo-windows ]; then
    echo /var/cache/brelvo-windows
  else
    echo "$HOME/.cache/brelvo-windows"
  fi
}

# The prefix's key: every source package's version, the compiler's and the
# recipes' revision.
prefix_key() {
  local dev
  {
    for dev in "${DEPS_DEV_PACKAGES[@]}"; do deps_source_of "$dev"; done
    echo "gcc=$($HOST-gcc-posix -dumpversion)/$(dpkg-query -W -f='${Version}' gcc-mingw-w64-x86-64-posix)"
    echo "mingw=$(dpkg-query -W -f='${Version}' mingw-w64-x86-64-dev)"
    echo "recipes=$RECIPE_REVISION"
  } | tee "$1" | sha256sum | cut -c1-16
}

setup_prefix() {
  local root key
  root=$(cache_root)
  mkdir -p "$root"
  local versions
  versions=$(mktemp)
  key=$(prefix_key "$versions")
  PREFIX=$root/$key
  WORK=$root/work-$key
  mkdir -p "$PREFIX"
  mv "$versions" "$PREFIX/versions.txt"
  export PREFIX WORK HOST JOBS
}

start=$(date +%s)
install_packages
setup_prefix
if [ "$step" = prefix ]; then echo "$PREFIX"; exit 0; fi
echo "Libraries for Windows in $PREFIX"
if [ "$step" = deps ]; then deps_build "$@"; else deps_build; fi
echo "Libraries ready: $(($(date +%s) - start)) s"
[ "$step" = deps ] && exit 0

# ---- the program and its tests ----------------------------------------------
BUILD=$ROOT/build-win
# CMake keeps what it found in the first prefix (pkg-config's answers, the
# libraries' paths): a build made on other libraries starts afresh.
if [ -f "$BUILD/CMakeCache.txt" ] && [ "$(cat "$BUILD/libraries-prefix" 2>/dev/null)" != "$PREFIX" ]; then
  echo "build-win/ was made on other libraries: building the program afresh"
  rm -rf "$BUILD"
fi
mkdir -p "$BUILD"
cmake -S . -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
  -DBRELVO_WINDOWS_PREFIX="$PREFIX" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DBRELVO_BENCH="${BRELVO_WINDOWS_BENCH:-OFF}" >"$BUILD/build.log" 2>&1 ||
  { tail -30 "$BUILD/build.log" >&2; exit 1; }
echo "$PREFIX" >"$BUILD/libraries-prefix"
targets=(brelvo-excel-comparator)
if [ "${BRELVO_WINDOWS_TESTS:-1}" = 1 ]; then targets+=(brelvo_core_tests brelvo_ui_tests); fi
cmake --build "$BUILD" -j"$JOBS" --target "${targets[@]}" >>"$BUILD/build.log" 2>&1 || { grep -B2 -A8 -m5 'error' "$BUILD/build.log" >&2; exit 1; }
echo "Program built: $(($(date +%s) - start)) s"
[ "$step" = program ] && exit 0

# ---- dist/: the portable zip and the setup program --------------------------
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
name=BrelvoExcelComparator-$version
stage=$BUILD/stage
rm -rf "$stage"
cmake --install "$BUILD" --prefix "$stage/program" --strip >/dev/null
mkdir -p dist
rm -f "dist/$name-portable.zip" "dist/$name-setup.exe"
# Fixed dates and order, so the same build gives the same zip.
find "$stage/program" -exec touch -d "@$(git log -1 --format=%ct 2>/dev/null || echo 0)" {} +
(cd "$stage/program" && find . -type f | LC_ALL=C sort | sed 's|^\./||' | zip -q -X -9 -@ "$ROOT/dist/$name-portable.zip")
size_kb=$(du -sk "$stage/program" | cut -f1)
makensis -V2 -DVERSION="$version" -DSTAGE="$stage/program" -DICON="$BUILD/generated/brelvo-excel-comparator.ico" \
  -DSIZE_KB="$size_kb" -DOUTFILE="$ROOT/dist/$name-setup.exe" "$ROOT/data/windows/installer.nsi" >"$BUILD/nsis.log" 2>&1 ||
  { cat "$BUILD/nsis.log" >&2; exit 1; }
ls -l "dist/$name-setup.exe" "dist/$name-portable.zip"
echo "Done: $(($(date +%s) - start)) s"
