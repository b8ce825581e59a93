#!/usr/bin/env bash
# Checks the formatting, then builds and runs every test headless: once optimised, then each fuzz
# target for a few seconds, then every test again under AddressSanitizer and UndefinedBehaviorSanitizer.
# Usage: scripts/test.sh [--quick]   (--quick: the optimised build only)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/format.sh" --check
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

run_suite() {  # build folder, extra cmake options...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja -DBUILD_TESTS=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_suite "$root/build-test" -DCMAKE_BUILD_TYPE=Release
[ "${1:-}" = "--quick" ] && exit 0
"$root/fuzz/run.sh" 10
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DENABLE_SANITIZERS=ON
