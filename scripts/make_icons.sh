#!/bin/sh
# Regenerates the program's icons in assets/icons/ with the build's icon tool (tools/make_icons.cpp).
# Usage: scripts/make_icons.sh [build-dir]   (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
cmake -S "$root" -B "$build" -G Ninja >/dev/null
ninja -C "$build" icons
ls -l "$root/assets/icons"
