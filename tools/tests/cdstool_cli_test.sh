#!/usr/bin/env bash
# cdstool import and export from the command line: exit codes, messages, and outputs that a
# failed command leaves as they were.
# Usage: cdstool_cli_test.sh CDSTOOL
set -uo pipefail
cdstool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect CODE TEXT -- COMMAND...: the command exits with CODE and prints TEXT (either stream).
expect() {
  local code=$1 text=$2; shift 3
  "$@" >"$dir/out" 2>"$dir/err"
  local got=$?
  [ "$got" -eq "$code" ] || fail "$* exited $got, not $code: $(cat "$dir/err")"
  grep -qF -- "$text" "$dir/out" "$dir/err" || fail "$* did not say '$text': $(cat "$dir/err")"
}

printf 'Id,Name,Joined,Balance,Zip\n1,"Zoë, ""Z""",2024-01-05,12.50,01234\n2,東京,,-3,\n' >"$dir/in.csv"
expect 0 "fields: Id integer, Name text, Joined date, Balance float, Zip text" -- \
  "$cdstool" import "$dir/in.csv" "$dir/t.cds"
expect 0 "Records  2" -- "$cdstool" info "$dir/t.cds"
cp "$dir/out" "$dir/info.txt"
grep -q "Zip  *text" "$dir/info.txt" || fail "info does not show Zip as text"

expect 0 "wrote 2 records to standard output" -- "$cdstool" export "$dir/t.cds" -
printf 'Id,Name,Joined,Balance,Zip\n1,"Zoë, ""Z""",2024-01-05,12.5,01234\n2,東京,,-3.0,\n' >"$dir/expected.csv"
cmp -s "$dir/out" "$dir/expected.csv" || fail "export to standard output: $(cat "$dir/out")"
expect 0 "wrote 2 records to $dir/back.csv" -- "$cdstool" export "$dir/t.cds" "$dir/back.csv"
cmp -s "$dir/back.csv" "$dir/expected.csv" || fail "export to a file differs"

# Types and delimiter from the command line.
printf 'Zip;Code\n01234;1\n' >"$dir/semi.csv"
expect 0 "fields: Zip integer, Code text" -- \
  "$cdstool" import --delimiter ';' --types Zip:integer --types code:TEXT "$dir/semi.csv" "$dir/s.cds"
printf 'A\tB\n1\t2\n' >"$dir/tab.csv"
expect 0 "fields: A integer, B integer" -- "$cdstool" import --delimiter tab "$dir/tab.csv" "$dir/s.cds"

# A failed import or export leaves the output as it was, and nothing beside it.
cp "$dir/t.cds" "$dir/keep.cds"
printf 'Id,Balance\n1,2\n2,abc\n' >"$dir/bad.csv"
expect 1 "Cannot read CSV file '$dir/bad.csv': line 3, column 2 (Balance): 'abc' is not a float" -- \
  "$cdstool" import --types Balance:float "$dir/bad.csv" "$dir/t.cds"
cmp -s "$dir/t.cds" "$dir/keep.cds" || fail "a failed import changed its output"
printf 'Id,Name\n1,"open\n' >"$dir/open.csv"
expect 1 "line 2: a quoted field is not closed" -- "$cdstool" import "$dir/open.csv" "$dir/t.cds"
cmp -s "$dir/t.cds" "$dir/keep.cds" || fail "a failed import changed its output"
printf 'not a table' >"$dir/fake.cds"
expect 1 "Cannot open table file '$dir/fake.cds'" -- "$cdstool" export "$dir/fake.cds" "$dir/back.csv"
cmp -s "$dir/back.csv" "$dir/expected.csv" || fail "a failed export changed its output"
leftovers=$(find "$dir" -name '.*tmp*')
[ -z "$leftovers" ] || fail "temporary files left: $leftovers"

# The output never replaces the input.
expect 1 "is the input; write the output to another file" -- \
  "$cdstool" import "$dir/in.csv" "$dir/in.csv"
expect 1 "is the input; write the output to another file" -- \
  "$cdstool" export "$dir/t.cds" "$dir/t.cds"
cmp -s "$dir/t.cds" "$dir/keep.cds" || fail "export over its input changed it"

# Command-line mistakes.
expect 2 "usage:" -- "$cdstool" import "$dir/in.csv"
expect 2 "usage:" -- "$cdstool" import --colour "$dir/in.csv" "$dir/x.cds"
expect 2 "usage:" -- "$cdstool" export "$dir/t.cds"
expect 2 "--delimiter takes one character or 'tab', not a quote" -- \
  "$cdstool" import --delimiter '"' "$dir/in.csv" "$dir/x.cds"
expect 1 "--types: 'Id:money': the type is integer, float, date, boolean or text" -- \
  "$cdstool" import --types Id:money "$dir/in.csv" "$dir/x.cds"
expect 1 "--types: the type of 'id' is given twice" -- \
  "$cdstool" import --types Id:integer --types id:float "$dir/in.csv" "$dir/x.cds"
[ ! -e "$dir/x.cds" ] || fail "a refused import wrote its output"

[ "$failures" -eq 0 ] && echo "all cdstool command-line checks passed"
exit $((failures > 0))
