#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks what lands there: the commands, the desktop
# entries (valid, with the file types they open) and icons, the table file's type as the desktop
# finds it, by name and by content, the icons on the running windows, the sample table where the real programs look for it, both programs starting
# on it through their commands and staying up, and a second install keeping the table in place.
# Usage: packaging/check-install.sh [BUILD_FOLDER]   (default: build; it must be built already)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

fail() { echo "check-install: $*" >&2; exit 1; }
install_into_prefix() {
  cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$prefix/install.log")"
}

install_into_prefix
table=$prefix/lib/tarnwick-ollivane/bigcds/bigcds.cds
[ -f "$table" ] || fail "no sample table at $table"
size=$(stat -c %s "$table")

for entry in tarnwick ollivane; do
  desktop=$prefix/share/applications/$entry.desktop
  grep -qx "Exec=\"$prefix/bin/$entry\" %f" "$desktop" ||
    fail "$desktop does not start $prefix/bin/$entry with the file it is given"
  grep -qx "MimeType=application/x-cds-table;text/csv;" "$desktop" ||
    fail "$desktop does not offer $entry for table and CSV files"
  [ -f "$prefix/share/icons/hicolor/scalable/apps/$entry.svg" ] || fail "no icon for $entry"
  desktop-file-validate --no-hints "$desktop" || fail "$desktop is not a valid desktop entry"
done
"$prefix/bin/cdstool" info "$table" >/dev/null || fail "the installed cdstool cannot read $table"

# The table file's type, once the desktop's database under the prefix knows the installed XML: a
# table by its extension and, named otherwise, by its magic number.
update-mime-database "$prefix/share/mime" >/dev/null 2>&1 || fail "update-mime-database failed"
cp "$table" "$prefix/table-without-extension"
for file in "$table" "$prefix/table-without-extension"; do
  type=$(XDG_DATA_DIRS=$prefix/share XDG_DATA_HOME=$prefix/no-home xdg-mime query filetype "$file")
  [ "$type" = application/x-cds-table ] || fail "xdg-mime finds $file to be '$type'"
done

"$prefix/bin/tarnwick" --version | grep -qx "tarnwick [0-9][0-9.]*" || fail "tarnwick --version does not print the version"

"$prefix/bin/tarnwick" --help | grep -qx "Usage: $prefix/bin/tarnwick \[options\] \[TABLE\]" ||
  fail "tarnwick --help does not print the usage"

# Each program must read the whole table (the kernel counts the bytes a process reads; a missing
# table is only looked at) and still be running a second later: the sample table, and a small
# table named on the command line, which it reads in place of the sample.
export QT_QPA_PLATFORM=offscreen
named=$prefix/named.cds
"$prefix/bin/cdstool" generate --records 1000 "$named" 2>/dev/null
sample_size=$size
for run in "tarnwick $table" "ollivane $table" "tarnwick $named"; do
  read -r command file <<<"$run"
  size=$(stat -c %s "$file")
  args=()
  [ "$file" = "$named" ] && args=("$named")
  "$prefix/bin/$command" "${args[@]}" 2>"$prefix/$command.log" &
  pid=$!
  bytes_read=0
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    bytes_read=$(awk '$1 == "rchar:" { print $2 }' "/proc/$pid/io" 2>/dev/null) || break
    [ "$bytes_read" -ge "$size" ] && break
    sleep 0.1
  done
  [ "$bytes_read" -ge "$size" ] || { kill "$pid" 2>/dev/null || true; fail "$command did not read $file: $(cat "$prefix/$command.log")"; }
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "$command ended early: $(cat "$prefix/$command.log")"
  if [ "$file" = "$named" ]; then
    bytes_read=$(awk '$1 == "rchar:" { print $2 }' "/proc/$pid/io")
    [ "$bytes_read" -lt "$sample_size" ] || fail "$command $named read the sample table too"
  fi
  kill "$pid"
  wait "$pid" 2>/dev/null || true
done

# Each window carries its program's icon where the window system reads it, on a virtual X display.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$prefix/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$prefix/display" ] && break; sleep 0.1; done
[ -s "$prefix/display" ] || fail "Xvfb did not start"
for run in "tarnwick|ClientDataSet Search Demonstration" "ollivane|ClientDataSet Filter Demonstration"; do
  command=${run%%|*}
  title="${run#*|} - named.cds"
  DISPLAY=:$(cat "$prefix/display") QT_QPA_PLATFORM=xcb "$prefix/bin/$command" "$named" 2>"$prefix/$command.log" &
  pid=$!
  icon=""
  for _ in $(seq 100); do
    icon=$(DISPLAY=:$(cat "$prefix/display") xprop -name "$title" _NET_WM_ICON 2>/dev/null) && break
    sleep 0.1
  done
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  grep -q "Icon (32 x 32)" <<<"$icon" || { kill "$xvfb"; fail "the window '$title' carries no icon: $icon $(cat "$prefix/$command.log")"; }
done
kill "$xvfb"
wait "$xvfb" 2>/dev/null || true

# A table already in place may hold the user's edits: installing again must keep it.
"$prefix/bin/cdstool" generate --records 10 "$table" 2>/dev/null
before=$(sha256sum <"$table")
install_into_prefix
[ "$(sha256sum <"$table")" = "$before" ] || fail "installing again replaced the table"

echo "check-install: the installed layout works"
