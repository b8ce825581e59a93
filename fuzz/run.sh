#!/bin/sh
# Builds every fuzz target with clang, ASan and UBSan in its own build folder and runs each for
# the given number of seconds (default 20). A target <name>_fuzzer reads its seeds from
# fuzz/corpus/<name> and, when present, its dictionary from fuzz/<name>.dict; new inputs collect
# in <build>/fuzz/corpus/<name>, crashes in the current folder as crash-<hash>.
#
#   fuzz/run.sh [SECONDS]        FUZZ_BUILD=<folder> picks the build folder (default build-fuzz)
set -eu
seconds=${1:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_FUZZERS=ON -DENABLE_SANITIZERS=ON -DBUILD_GUI=OFF -DBUILD_TESTS=OFF >/dev/null

targets=$(ninja -C "$build" -t targets all | grep -v '^cmake_' | sed -n 's/^\([A-Za-z0-9_]*_fuzzer\): phony$/\1/p')
[ -n "$targets" ] || { echo "no fuzz targets" >&2; exit 1; }
# shellcheck disable=SC2086
ninja -C "$build" $targets

for target in $targets; do
  name=${target%_fuzzer}
  mkdir -p "$build/fuzz/corpus/$name"
  set -- -max_total_time="$seconds" -print_final_stats=1
  [ -f "$root/fuzz/$name.dict" ] && set -- "$@" -dict="$root/fuzz/$name.dict"
  echo "== $target: $seconds s"
  "$build/bin/$target" "$@" "$build/fuzz/corpus/$name" "$root/fuzz/corpus/$name"
done
