#!/usr/bin/env bash
# Formats every C++ file of the project as .clang-format says, or with --check only names the
# files that are not formatted and fails when there is one.
# Usage: scripts/format.sh [--check]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
formatter=$(command -v clang-format-14 || command -v clang-format) || {
  echo "format.sh: clang-format is not installed" >&2
  exit 1
}
mapfile -t files < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  # One clang-format a file, in parallel; each names its file when it would change it.
  unformatted=$(printf '%s\0' "${files[@]}" | xargs -0 -r -P "$(nproc)" -I{} \
    sh -c '[ ! -f "$2" ] || "$1" --dry-run -Werror "$2" >/dev/null 2>&1 || echo "$2"' _ "$formatter" {})
  if [ -n "$unformatted" ]; then
    echo "not formatted (scripts/format.sh formats them):" >&2
    echo "$unformatted" | sort | sed 's/^/  /' >&2
    exit 1
  fi
  exit 0
fi
printf '%s\0' "${files[@]}" | xargs -0 -r -P "$(nproc)" -n 16 "$formatter" -i
