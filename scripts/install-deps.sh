#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need (only those missing).
set -euo pipefail
# qt6-svg-dev draws the windows' icons; libcli11-dev reads cdstool's command line; xdg-utils,
# desktop-file-utils, shared-mime-info, libfile-mimeinfo-perl (xdg-mime's look-up outside a
# desktop), xvfb and x11-utils (xprop) serve the install check of the desktop entries, the table
# file's type and the windows' icons, and xvfb the check that a program keeps its edits when
# its display goes; fonts-liberation2 gives the designed font's widths where it is missing;
# libzstd-dev compresses the table file's blocks and large change records.
packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev libcli11-dev libgl-dev
          libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev libxxhash-dev libutf8proc-dev
          libzstd-dev clang libclang-rt-14-dev clang-format xdg-utils desktop-file-utils
          shared-mime-info libfile-mimeinfo-perl xvfb x11-utils fonts-liberation2)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
