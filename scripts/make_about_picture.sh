#!/bin/sh
# Regenerates assets/about.jpg with the build's picture tool (tools/make_about_picture.cpp).
# Usage: scripts/make_about_picture.sh [build-dir]   (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
cmake -S "$root" -B "$build" -G Ninja >/dev/null
ninja -C "$build" about_picture
ls -l "$root/assets/about.jpg"
