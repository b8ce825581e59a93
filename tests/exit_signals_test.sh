#!/usr/bin/env bash
# The real programs, ended by a signal as a logout, Ctrl+C or `kill` would end them, or by losing
# their display: SIGTERM, SIGHUP and SIGINT close the window as File > Exit does, asking nobody,
# and so does the exit Qt's X11 platform makes when the display goes (tried under Xvfb). A table
# file that is no longer there is written back in its place; where that cannot be done the table
# goes beside it or to the state folder, and where it went, or why nothing could be saved, is said
# on standard error. A write past a file-size limit is reported there too, instead of SIGXFSZ
# ending the program half way.
# Usage: exit_signals_test.sh TARNWICK OLLIVANE CDSTOOL
set -uo pipefail
set -m  # jobs started in the background keep SIGINT, as from an interactive shell
cdstool=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_STATE_HOME=$dir/state
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# start PROGRAM LIMIT: the program from a scratch layout (<dir>/bin, <dir>/bigcds), under a
# file-size limit in KiB, once it has read its whole table. The bytes read count everything the
# program reads, and a sanitizer build reads some 430 KiB of its own before it opens the table,
# so the table (compressed, 5 MiB) is ten times that: the count passes its size only once the
# table is being read.
start() {
  rm -rf "$dir/bigcds" && mkdir -p "$dir/bin" "$dir/bigcds"
  cp "$1" "$dir/bin/"
  "$cdstool" generate --records 100000 "$dir/bigcds/bigcds.cds" 2>/dev/null
  local size
  size=$(stat -c %s "$dir/bigcds/bigcds.cds")
  bash -c 'ulimit -f "$1" && exec "$2"' limited "$2" "$dir/bin/$(basename "$1")" 2>"$dir/err" &
  pid=$!
  for _ in $(seq 200); do
    read_bytes=$(awk '$1 == "rchar:" { print $2 }' "/proc/$pid/io" 2>/dev/null) || break
    [ "$read_bytes" -ge "$size" ] && return 0
    sleep 0.05
  done
  fail "$1 did not open its table: $(cat "$dir/err")"
  kill -9 "$pid" 2>/dev/null
  return 1
}

# stop SIGNAL: sends it and waits; the exit status is in $status.
stop() {
  sleep 0.3  # into the event loop
  kill -"$1" "$pid"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "still running after SIG$1"
    kill -9 "$pid"
  fi
  wait "$pid"
  status=$?
}

for program in "$1" "$2"; do
  name=$(basename "$program")
  for signal in TERM HUP INT; do
    start "$program" unlimited || continue
    mv "$dir/bigcds/bigcds.cds" "$dir/bigcds/moved-aside.cds"
    stop "$signal"
    [ "$status" -eq 0 ] || fail "$name exited $status after SIG$signal"
    ! grep -q "^$name:" "$dir/err" || fail "$name after SIG$signal said: $(cat "$dir/err")"
    "$cdstool" info "$dir/bigcds/bigcds.cds" >/dev/null ||
      fail "$name did not write its table back where it was removed from"
    [ ! -e "$dir/bigcds/bigcds-edits-1.cds" ] || fail "$name saved a copy it did not need"
  done

  # Its folder gone, the table goes to the state folder.
  start "$program" unlimited || continue
  rm -r "$dir/bigcds"
  stop TERM
  [ "$status" -eq 0 ] || fail "$name exited $status with its folder gone"
  saved=$dir/state/tarnwick-ollivane/bigcds-edits-1.cds
  grep -qF "; the table was saved as '$saved'" "$dir/err" ||
    fail "$name with its folder gone said: $(cat "$dir/err")"
  "$cdstool" info "$saved" >/dev/null || fail "$name did not save its table in the state folder"
  [ "$(stat -c %a "$dir/state/tarnwick-ollivane")" = 700 ] || fail "the state folder is not private"
  rm -r "$dir/state"

  start "$program" 64 || continue
  rm "$dir/bigcds/bigcds.cds"
  stop TERM
  [ "$status" -eq 0 ] || fail "$name exited $status past the file-size limit"
  grep -qF "the file would be too large (File too large); nothing could be saved" "$dir/err" ||
    fail "$name past the file-size limit said: $(cat "$dir/err")"
  leftovers=$(find "$dir/bigcds" "$dir/state" -type f)
  [ -z "$leftovers" ] || fail "$name left files past the file-size limit: $leftovers"
  rm -r "$dir/state"

  # The display goes: Qt's X11 platform ends the process with exit(1), and the table is closed
  # as it exits, written back where it was removed from, or, its folder gone, saved in the state
  # folder.
  if command -v Xvfb >/dev/null; then
    for gone in table folder; do
      Xvfb -displayfd 3 -nolisten tcp 3>"$dir/display" 2>/dev/null &
      server=$!
      for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.05; done
      QT_QPA_PLATFORM=xcb DISPLAY=:$(cat "$dir/display") start "$program" unlimited || {
        kill "$server"
        continue
      }
      if [ "$gone" = table ]; then rm "$dir/bigcds/bigcds.cds"; else rm -r "$dir/bigcds"; fi
      sleep 0.3
      kill -9 "$server"
      wait "$server" 2>/dev/null
      for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
      wait "$pid"
      status=$?
      [ "$status" -eq 1 ] || fail "$name exited $status when its display went"
      grep -q "X11 connection broke" "$dir/err" || fail "$name lost its display: $(cat "$dir/err")"
      if [ "$gone" = table ]; then
        "$cdstool" info "$dir/bigcds/bigcds.cds" >/dev/null ||
          fail "$name did not write its table back when its display went: $(cat "$dir/err")"
      else
        "$cdstool" info "$saved" >/dev/null ||
          fail "$name did not save its table when its display went: $(cat "$dir/err")"
        rm -r "$dir/state"
      fi
    done
  else
    echo "Xvfb is not installed: the lost display is not tried"
  fi

  # No table: the signal comes while the window is still being made, its start-up notice up.
  rm -rf "$dir/bigcds" && mkdir -p "$dir/bigcds"
  "$dir/bin/$name" 2>"$dir/err" &
  pid=$!
  sleep 1
  stop TERM
  [ "$status" -eq 0 ] || fail "$name exited $status after SIGTERM at its start-up notice"
done

[ "$failures" -eq 0 ] && echo "all exit-signal checks passed"
exit $((failures > 0))
