#!/usr/bin/env bash
# Builds both programs and the sample table (when absent), starts each program alone on a virtual
# X display and writes a picture of its window: docs/tarnwick.png and docs/ollivane.png. Then it
# starts each again, runs a demonstration as a user would (keys and clicks), opens View > Timings
# and writes a picture of that window: docs/tarnwick-timings.png and docs/ollivane-timings.png.
# Needs xvfb, xauth, imagemagick, xdotool and x11-utils.
# Usage: packaging/screenshots.sh [BUILD_FOLDER]   (default: build)
set -euo pipefail

keys() { xdotool key --delay 150 "$@"; sleep 0.5; }
typed() { xdotool type --delay 50 "$1"; sleep 0.3; }
# A click at (x, y) of the window's client area below its menu bar, as the window is designed.
click() { xdotool mousemove $((left + $1)) $((top + menu + $2)) click 1; sleep 0.6; }

# Tarnwick: LastName as the index, then the five searches for Smith, all from the keyboard (the
# index list has the focus first; Tab goes Scan For, Start Scan, Find Key, Find Nearest, Goto
# Nearest, Goto Key).
demonstrate_tarnwick() {
  keys Down Down Tab
  typed Smith
  keys Tab space
  sleep 1
  keys Tab space Tab space Tab space Tab space
}

# Ollivane: the index State;City;LastName, the range CA to CO by Set Range, Cancel Range, then the
# same records by a filter, switched on, stepped through, and off again.
demonstrate_ollivane() {
  click 279 35                                   # Select Index
  typed "State;City;LastName"
  keys Return
  click 476 36                                   # the range grid, Start Range of row 1
  typed CA
  keys Tab
  typed CO
  keys Tab
  click 88 69                                    # Set Range
  click 63 100                                   # Cancel Range
  click 166 149                                  # Filter Expression
  typed "State >= 'CA' and State <= 'CO'"
  click 76 179                                   # Apply Filter Expression
  click 201 179                                  # Apply Filter
  click 205 266                                  # Next
  click 288 266                                  # Last
  click 201 179                                  # Drop Filter
  click 40 266                                   # First
}

# Run on the virtual display: start one program, wait for its window, optionally demonstrate and
# open the Timings window, save the pixels of the window named `shot`.
if [ "${1:-}" = "--shoot" ]; then
  program=$2 caption=$3 output=$4 demonstration=${5:-} client_height=${6:-0}
  "$program" 2>/dev/null &
  pid=$!
  for _ in $(seq 100); do
    xwininfo -name "$caption" >/dev/null 2>&1 && break
    kill -0 "$pid" 2>/dev/null || { echo "screenshots: $program ended early" >&2; exit 1; }
    sleep 0.1
  done
  sleep 1  # the first paint of the grid
  shot=$caption
  if [ -n "$demonstration" ]; then
    window=$(xdotool search --name "$caption" | head -1)
    xdotool windowmove --sync "$window" 0 0
    xdotool windowfocus --sync "$window"
    eval "$(xwininfo -id "$window" | awk '/Absolute upper-left X/ { print "left=" $NF }
      /Absolute upper-left Y/ { print "top=" $NF } /Height:/ { print "height=" $NF }')"
    menu=$((height - client_height))
    sleep 0.5
    "$demonstration"
    keys ctrl+t
    sleep 1
    shot=Timings
  fi
  geometry=$(xwininfo -name "$shot" |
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
# The Timings windows on a screen wide enough for them beside the main window at their full size.
shoot() {  # screen, program, window caption, picture, [demonstration, client area height]
  xvfb-run -a -s "-screen 0 ${1}x24" "$0" --shoot "$build/bin/$2" "$3" "$root/docs/$4" "${@:5}"
  echo "screenshots: wrote docs/$4 ($(stat -c %s "$root/docs/$4") bytes)"
}
shoot 1280x1024 Tarnwick "ClientDataSet Search Demonstration" tarnwick.png
shoot 1280x1024 Ollivane "ClientDataSet Filter Demonstration" ollivane.png
shoot 1920x1080 Tarnwick "ClientDataSet Search Demonstration" tarnwick-timings.png \
  demonstrate_tarnwick 410
shoot 1920x1080 Ollivane "ClientDataSet Filter Demonstration" ollivane-timings.png \
  demonstrate_ollivane 460
