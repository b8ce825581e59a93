#!/usr/bin/env bash
# The real programs' command line as the program block answers it: the usage on standard output
# and exit status 0 for help, with no display to connect to; a command line that makes no sense
# reported on standard error, with the usage, and exit status 2, before any window is made; the
# version on standard output as "<program> <version>", the build's.
# Usage: command_line_test.sh TARNWICK OLLIVANE VERSION
set -uo pipefail
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# No display and Qt's default platform: a program that made its QApplication would fail here.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
failures=0
expected_version=$3
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run PROGRAM ARGS...: the exit status in $status, the outputs in $dir/out and $dir/err.
run() {
  "$@" >"$dir/out" 2>"$dir/err"
  status=$?
}

for program in "$1" "$2"; do
  name=$(basename "$program")
  for help in --help -h; do
    run "$program" "$help"
    [ "$status" -eq 0 ] || fail "$name $help exited $status: $(cat "$dir/err")"
    [ "$(head -n 1 "$dir/out")" = "Usage: $program [options] [TABLE]" ] ||
      fail "$name $help printed: $(cat "$dir/out")"
    [ ! -s "$dir/err" ] || fail "$name $help wrote on standard error: $(cat "$dir/err")"
  done
  for version in --version -v; do
    run "$program" "$version"
    [ "$status" -eq 0 ] || fail "$name $version exited $status: $(cat "$dir/err")"
    [ "$(cat "$dir/out")" = "$name $expected_version" ] || fail "$name $version printed: $(cat "$dir/out")"
    [ ! -s "$dir/err" ] || fail "$name $version wrote on standard error: $(cat "$dir/err")"
  done
  for wrong in "--fast|Unknown option 'fast'." "a.cds b.cds|One table file at most, not 2."; do
    arguments=${wrong%%|*}
    message=${wrong#*|}
    # shellcheck disable=SC2086  # the arguments are split on purpose
    run "$program" $arguments
    [ "$status" -eq 2 ] || fail "$name $arguments exited $status"
    [ "$(head -n 1 "$dir/err")" = "$name: $message" ] ||
      fail "$name $arguments said: $(cat "$dir/err")"
    grep -qx "Usage: $program \[options\] \[TABLE\]" "$dir/err" ||
      fail "$name $arguments gave no usage: $(cat "$dir/err")"
    [ ! -s "$dir/out" ] || fail "$name $arguments wrote on standard output: $(cat "$dir/out")"
  done
done

[ "$failures" -eq 0 ] || exit 1
echo "command line: both programs answer as expected"
