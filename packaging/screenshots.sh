#!/usr/bin/env bash
# Builds both programs and the sample table (when absent), starts each program alone on a virtual
# X display and writes a picture of its window: docs/tarnwick.png and docs/ollivane.png.
# Usage: packaging/screenshots.sh [BUILD_FOLDER]   (default: build)
set -euo pipefail

# Run on the virtual display: start one program, wait for its window, save the window's pixels.
if [ "${1:-}" = "--shoot" ]; then
  program=$2 caption=$3 output=$4
  "$program" 2>/dev/null &
  pid=$!
  for _ in $(seq 100); do
    xwininfo -name "$caption" >/dev/null 2>&1 && break
    kill -0 "$pid" 2>/dev/null || { echo "screenshots: $program ended early" >&2; exit 1; }
    sleep 0.1
  done
  sleep 1  # the first paint of the grid
  geometry=$(xwininfo -name "$caption" |
    awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
         /Width:/ { w = $NF } /Height:/ { h = $NF } END { printf "%dx%d+%d+%d", w, h, x, y }')
  import -window root -crop "$geometry" +repage -strip "$output"
  kill "$pid"
  exit 0
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target Tarnwick Ollivane sample_table
mkdir -p "$root/docs"
unset QT_QPA_PLATFORM
shoot() {  # program, window caption, picture
  xvfb-run -a -s "-screen 0 1024x768x24" "$0" --shoot "$build/bin/$1" "$2" "$root/docs/$3"
  echo "screenshots: wrote docs/$3 ($(stat -c %s "$root/docs/$3") bytes)"
}
shoot Tarnwick "ClientDataSet Search Demonstration" tarnwick.png
shoot Ollivane "ClientDataSet Filter Demonstration" ollivane.png
