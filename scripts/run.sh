#!/usr/bin/env bash
# Builds everything, writes the sample table when it is absent, and starts one program.
# Usage: scripts/run.sh Tarnwick|Ollivane
set -euo pipefail
program=${1:-Tarnwick}
case "$program" in Tarnwick|Ollivane) ;; *) echo "usage: $0 Tarnwick|Ollivane" >&2; exit 2 ;; esac
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF >/dev/null
cmake --build "$root/build" --target "$program" sample_table
exec "$root/build/bin/$program"
