#!/usr/bin/env bash
# A close killed with SIGKILL at random moments, while it appends one change record and while it
# writes the whole table anew: the table file always opens, whole, as the state before the close
# or the state after it, and `cdstool export` shows exactly one of the two. After a kill that left
# the state before, the next close starts from that file as it is (an uncommitted tail, a
# temporary file left beside it), so that cutting those off is tried too. Prints the tally.
# Usage: kill_during_close.sh CDSTOOL CLOSE_ONCE [TRIALS]   (TRIALS of each kind, default 200;
#        RECORDS=<n> sets the table's size, default 200000)
set -uo pipefail
cdstool=$1
close_once=$2
trials=${3:-200}
records=${RECORDS:-200000}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
now_us() { echo $(($(date +%s%N) / 1000)); }

"$cdstool" generate --records "$records" "$dir/original.cds" 2>/dev/null || exit 1
"$cdstool" export "$dir/original.cds" "$dir/before.csv" 2>/dev/null || exit 1

# run FILE MODE [DELAY_US]: a close, killed DELAY_US after it says "closing" when a delay is
# given; else sets took_us to the time from "closing" to "closed".
run() {
  local line start
  coproc CLOSE { exec "$close_once" "$1" "$2" 2>"$dir/err"; }
  local pid=$CLOSE_PID
  read -r line <&"${CLOSE[0]}"
  [ "$line" = "closing" ] || fail "$2: the close did not start: $(cat "$dir/err")"
  if [ $# -ge 3 ]; then
    sleep "$(printf '%d.%06d' $(($3 / 1000000)) $(($3 % 1000000)))"
    kill -9 "$pid" 2>/dev/null
  else
    start=$(now_us)
    read -r line <&"${CLOSE[0]}"
    took_us=$(($(now_us) - start))
  fi
  wait "$pid" 2>/dev/null
}

for mode in one every; do
  cp "$dir/original.cds" "$dir/t.cds"
  run "$dir/t.cds" "$mode"
  "$cdstool" export "$dir/t.cds" "$dir/after-$mode.csv" 2>/dev/null || fail "$mode: no state after"
  cmp -s "$dir/before.csv" "$dir/after-$mode.csv" && fail "$mode: the close changed nothing"
  # Kill moments spread over a little more than the close takes (a sleep takes a millisecond).
  span=$((took_us * 5 / 4 + 1000))
  before=0 after=0
  cp "$dir/original.cds" "$dir/t.cds"
  for ((trial = 0; trial < trials; trial++)); do
    run "$dir/t.cds" "$mode" $(((RANDOM * 32768 + RANDOM) % span))
    if ! "$cdstool" export "$dir/t.cds" "$dir/now.csv" 2>"$dir/export-err"; then
      fail "$mode, trial $trial: the file does not open: $(cat "$dir/export-err")"
      cp "$dir/original.cds" "$dir/t.cds"
    elif cmp -s "$dir/now.csv" "$dir/before.csv"; then
      before=$((before + 1))
    elif cmp -s "$dir/now.csv" "$dir/after-$mode.csv"; then
      after=$((after + 1))
      cp "$dir/original.cds" "$dir/t.cds"
    else
      fail "$mode, trial $trial: the file holds neither state"
      cp "$dir/original.cds" "$dir/t.cds"
    fi
  done 2>/dev/null
  echo "$mode: $trials kills over ${span} us of a close taking ${took_us} us: $before before, $after after"
done
[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
