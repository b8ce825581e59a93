#!/usr/bin/env bash
# cdstool's commands from the command line, import and export above all: exit codes, messages,
# the help of each command, progress on a terminal, and outputs that a failed command leaves as
# they were.
# Usage: cdstool_cli_test.sh CDSTOOL
set -uo pipefail
cdstool=$(realpath "$1")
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
expect 0 "wrote 2 records to $dir/t.cds in " -- "$cdstool" import "$dir/in.csv" "$dir/t.cds"
printf 'cdstool: %s\n' "Id: integer" "Name: text" "Joined: date" "Balance: float" "Zip: text" \
  "wrote 2 records to $dir/t.cds in" >"$dir/expected.txt"
sed 's/ in [0-9.]* s$/ in/' "$dir/err" | cmp -s - "$dir/expected.txt" || fail "import said: $(cat "$dir/err")"
expect 0 "Records  2" -- "$cdstool" info "$dir/t.cds"
cp "$dir/out" "$dir/info.txt"
grep -q "Zip  *text" "$dir/info.txt" || fail "info does not show Zip as text"

# Compact writes the table whole; info then shows no change record, the slot in force and checks.
expect 0 "wrote 2 records to $dir/t.cds whole: " -- "$cdstool" compact "$dir/t.cds"
expect 0 "Log      0 records" -- "$cdstool" info "$dir/t.cds"
grep -q "^Slots    1: generation 1, committed up to byte [0-9,]*, 0 log records (in force)" "$dir/out" ||
  fail "info does not show the slot: $(cat "$dir/out")"
grep -q "^Checks   passed: header, slots and" "$dir/out" || fail "info did not check: $(cat "$dir/out")"
chmod 0444 "$dir/t.cds"
expect 1 "Cannot write table file '$dir/t.cds': the file is read-only" -- "$cdstool" compact "$dir/t.cds"
chmod 0644 "$dir/t.cds"

expect 0 "wrote 2 records to standard output" -- "$cdstool" export "$dir/t.cds" -
printf 'Id,Name,Joined,Balance,Zip\n1,"Zoë, ""Z""",2024-01-05,12.5,01234\n2,東京,,-3.0,\n' >"$dir/expected.csv"
cmp -s "$dir/out" "$dir/expected.csv" || fail "export to standard output: $(cat "$dir/out")"
expect 0 "wrote 2 records to $dir/back.csv" -- "$cdstool" export "$dir/t.cds" "$dir/back.csv"
cmp -s "$dir/back.csv" "$dir/expected.csv" || fail "export to a file differs"

# Types and delimiter from the command line.
printf 'Zip;Code\n01234;1\n' >"$dir/semi.csv"
expect 0 "Zip: integer (as given)" -- \
  "$cdstool" import --delimiter ';' --types Zip:integer --types code:TEXT "$dir/semi.csv" "$dir/s.cds"
grep -qx "cdstool: Code: text (as given)" "$dir/err" || fail "import --types said: $(cat "$dir/err")"
expect 0 "wrote 1 record to $dir/s.cds in " -- \
  "$cdstool" import --delimiter=';' --types=Zip:integer "$dir/semi.csv" "$dir/s.cds"
printf 'A\tB\n1\t2\n' >"$dir/tab.csv"
expect 0 "B: integer" -- "$cdstool" import --delimiter tab "$dir/tab.csv" "$dir/s.cds"

# What kept a field of numbers or dates text, and the options that read other forms.
printf 'Id,Balance,Joined,Credit Limit\n1,12.50,2024-01-05,1\n2,3,02.01.2024,2\n3,"1,5",2024-01-07,"2,5"\n' >"$dir/forms.csv"
expect 0 "Balance: text (line 4: '1,5' is not a float; --types Balance:float with --decimal-comma?)" -- \
  "$cdstool" import "$dir/forms.csv" "$dir/f.cds"
grep -qxF "cdstool: Joined: text (line 3: '02.01.2024' is not a date (YYYY-MM-DD) but one written day first; --types Joined:date with --day-first?)" "$dir/err" ||
  fail "import did not explain Joined: $(cat "$dir/err")"
grep -qxF "cdstool: Credit Limit: text (line 4: '2,5' is not an integer; --types 'Credit Limit:float' with --decimal-comma?)" "$dir/err" ||
  fail "import did not explain Credit Limit: $(cat "$dir/err")"
expect 0 "Joined: date" -- "$cdstool" import --decimal-comma --day-first "$dir/forms.csv" "$dir/f.cds"
grep -qx "cdstool: Balance: float" "$dir/err" || fail "--decimal-comma did not read Balance: $(cat "$dir/err")"
expect 0 "wrote 3 records" -- "$cdstool" export "$dir/f.cds" -
grep -qx "3,1.5,2024-01-07,2.5" "$dir/out" && grep -qx "2,3.0,2024-01-02,2.0" "$dir/out" ||
  fail "decimal commas and day-first dates read as: $(cat "$dir/out")"

# A delimiter that makes one field of every line, where another would split them.
expect 0 "warning: with the delimiter ';' every line is one field, while ',' is on every line (the header would have 5 fields); --delimiter ','?" -- \
  "$cdstool" import --delimiter ';' "$dir/in.csv" "$dir/s.cds"
expect 1 "holds a ';', which separates field names in lists; is ';' the delimiter?" -- \
  "$cdstool" import "$dir/semi.csv" "$dir/s.cds"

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

# What is not a regular file is never replaced: export writes into a device or a pipe (also
# through a link), the commands that write table files refuse it, and "-" is no table file.
expect 0 "wrote 2 records to /dev/null" -- "$cdstool" export "$dir/t.cds" /dev/null
[ -c /dev/null ] || fail "export replaced /dev/null"
ln -s /dev/null "$dir/null-link"
expect 0 "wrote 2 records to $dir/null-link" -- "$cdstool" export "$dir/t.cds" "$dir/null-link"
[ -L "$dir/null-link" ] && [ -c /dev/null ] || fail "export through a link replaced it or /dev/null"
mkfifo "$dir/pipe"
cat "$dir/pipe" >"$dir/from-pipe.csv" &
reader=$!
expect 0 "wrote 2 records to $dir/pipe" -- "$cdstool" export "$dir/t.cds" "$dir/pipe"
wait "$reader"
cmp -s "$dir/from-pipe.csv" "$dir/expected.csv" || fail "export into a pipe: $(cat "$dir/from-pipe.csv")"
[ -p "$dir/pipe" ] || fail "export replaced the pipe"
ln -s pipe "$dir/pipe-link"
for out in /dev/null "$dir/pipe" "$dir/pipe-link"; do
  expect 1 "Cannot write table file '$out': it is not a regular file" -- \
    "$cdstool" import "$dir/in.csv" "$out"
  expect 1 "Cannot write table file '$out': it is not a regular file" -- \
    "$cdstool" generate --records 3 "$out"
done
[ -c /dev/null ] && [ -p "$dir/pipe" ] && [ -L "$dir/pipe-link" ] || fail "a refused write replaced its output"
expect 2 "a table cannot be written to standard output" -- env -C "$dir" "$cdstool" import in.csv -
expect 2 "a table cannot be written to standard output" -- env -C "$dir" "$cdstool" generate -
[ ! -e "$dir/-" ] || fail "a table went to a file named '-'"

# A read-only output and one with other hard links are refused before anything is written, as
# table files are.
printf 'old\n' >"$dir/read-only.csv"
chmod 444 "$dir/read-only.csv"
expect 1 "Cannot write CSV file '$dir/read-only.csv': the file is read-only" -- \
  "$cdstool" export "$dir/t.cds" "$dir/read-only.csv"
printf 'old\n' >"$dir/linked.csv"
ln "$dir/linked.csv" "$dir/other-name.csv"
expect 1 "Cannot write CSV file '$dir/linked.csv': the file has other hard links (2 names in all)" -- \
  "$cdstool" export "$dir/t.cds" "$dir/linked.csv"
for out in read-only.csv linked.csv other-name.csv; do
  [ "$(cat "$dir/$out")" = old ] || fail "a refused export changed $out"
done

# A link to a file: the file gets the output and the link stays.
cp "$dir/t.cds" "$dir/real.cds"
ln -s real.cds "$dir/table-link.cds"
expect 0 "wrote 1 record" -- "$cdstool" import --delimiter ';' "$dir/semi.csv" "$dir/table-link.cds"
[ -L "$dir/table-link.cds" ] || fail "import replaced the link to its output"
expect 0 "Records  1" -- "$cdstool" info "$dir/real.cds"
cp "$dir/expected.csv" "$dir/real.csv"
ln -s real.csv "$dir/csv-link.csv"
expect 0 "wrote 2 records" -- "$cdstool" export "$dir/t.cds" "$dir/csv-link.csv"
[ -L "$dir/csv-link.csv" ] && cmp -s "$dir/real.csv" "$dir/expected.csv" || fail "export through a link to a file"

# Past a file-size limit the write fails with a message, leaving no temporary file behind.
limited() { bash -c 'ulimit -f 16 && exec "$@"' limited "$@"; }
expect 1 "the file would be too large (File too large)" -- \
  limited "$cdstool" generate --records 20000 "$dir/big.cds"
printf 'Id,Text\n' >"$dir/wide.csv"
for i in $(seq 400); do printf '%d,%0100d\n' "$i" 0 >>"$dir/wide.csv"; done
"$cdstool" import "$dir/wide.csv" "$dir/wide.cds" 2>/dev/null
expect 1 "Cannot write CSV file '$dir/wide-back.csv': the file would be too large (File too large)" -- \
  limited "$cdstool" export "$dir/wide.cds" "$dir/wide-back.csv"
[ ! -e "$dir/big.cds" ] && [ ! -e "$dir/wide-back.csv" ] || fail "a write past the size limit left its output"
leftovers=$(find "$dir" -name '.*tmp*')
[ -z "$leftovers" ] || fail "temporary files left past the size limit: $leftovers"

# Temporary files that killed writers left are removed by the next write into their folder.
sh -c 'exit 0' &
gone=$!
wait "$gone"
touch "$dir/.t.cds.tmp-$gone-1f-0" "$dir/.back.csv.tmp-$gone-2e-1"
expect 0 "wrote 2 records" -- "$cdstool" export "$dir/t.cds" "$dir/back.csv"
leftovers=$(find "$dir" -name '.*tmp*')
[ -z "$leftovers" ] || fail "the temporary files of ended writers were kept: $leftovers"

# Progress on a terminal, and the time taken at the end; none in a log.
if command -v script >/dev/null; then
  script -qec "$cdstool generate --records 400000 $dir/p.cds" /dev/null >"$dir/terminal" </dev/null
  grep -q "generating records: [0-9]*%" "$dir/terminal" || fail "generate showed no progress on a terminal"
  grep -q "wrote 400,000 records to $dir/p.cds in [0-9.]* s" "$dir/terminal" || fail "generate: $(cat "$dir/terminal")"
  script -qec "$cdstool export $dir/p.cds $dir/p.csv" /dev/null >"$dir/terminal" </dev/null
  grep -q "writing records: [0-9]*%" "$dir/terminal" || fail "export showed no progress on a terminal"
fi
expect 0 "wrote 400,000 records" -- "$cdstool" export "$dir/p.cds" "$dir/p.csv"
! grep -q "%" "$dir/err" || fail "export showed progress in a log: $(cat "$dir/err")"

# Help for cdstool and each command on standard output; the version.
for command in "" generate info compact import export; do
  for help in --help -h; do
    # shellcheck disable=SC2086  # no command: no word
    "$cdstool" $command $help >"$dir/out" 2>"$dir/err"
    status=$?
    [ "$status" -eq 0 ] || fail "cdstool $command $help exited $status"
    [ ! -s "$dir/err" ] || fail "cdstool $command $help wrote on standard error: $(cat "$dir/err")"
    grep -q "^Usage: cdstool ${command:+$command }\[OPTIONS\]" "$dir/out" ||
      fail "cdstool $command $help printed: $(cat "$dir/out")"
  done
done
grep -q -- "--decimal-comma" <("$cdstool" import --help) || fail "import --help does not name --decimal-comma"
expect 0 "cdstool 1." -- "$cdstool" --version

# Command-line mistakes: what is wrong, then the usage, on standard error.
expect 2 "Usage: cdstool [OPTIONS] SUBCOMMAND" -- "$cdstool"
expect 2 "A subcommand is required" -- "$cdstool"
expect 2 "Usage: cdstool import [OPTIONS] INPUT.csv OUTPUT" -- "$cdstool" import "$dir/in.csv"
[ ! -s "$dir/out" ] || fail "a mistake was reported on standard output"
expect 2 "cdstool: The following argument was not expected: --colour" -- \
  "$cdstool" import --colour "$dir/in.csv" "$dir/x.cds"
expect 2 "Usage: cdstool export" -- "$cdstool" export "$dir/t.cds"
expect 2 "Usage: cdstool" -- "$cdstool" colour
expect 2 "--delimiter takes one character or 'tab', not a quote" -- \
  "$cdstool" import --delimiter '"' "$dir/in.csv" "$dir/x.cds"
expect 1 "--types: 'Id:money': the type is integer, float, date, boolean or text" -- \
  "$cdstool" import --types Id:money "$dir/in.csv" "$dir/x.cds"
expect 1 "--types: the type of 'id' is given twice" -- \
  "$cdstool" import --types Id:integer --types id:float "$dir/in.csv" "$dir/x.cds"
[ ! -e "$dir/x.cds" ] || fail "a refused import wrote its output"

[ "$failures" -eq 0 ] && echo "all cdstool command-line checks passed"
exit $((failures > 0))
