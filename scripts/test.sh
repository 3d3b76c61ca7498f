#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: once in a normal build
# and once under AddressSanitizer + UndefinedBehaviorSanitizer (leaks
# included), then each fuzz target for a bounded time. Uses Xvfb when there
# is no display. Fails when any step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

with_display() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1920x1080x24" "$@"; fi
}

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
(cd build && with_display ctest --output-on-failure -j"$jobs")

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DBRELVO_SANITIZE=ON -DBRELVO_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && with_display ctest --output-on-failure -j"$jobs")

if [ -x scripts/fuzz.sh ]; then
  ./scripts/fuzz.sh
fi
echo "All tests passed."
