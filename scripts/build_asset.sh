#!/bin/sh
# Remakes assets with one of the build's asset targets (sounds, about_picture, icons), which run
# the project's own tools; the build tree is configured first.
# Usage: scripts/build_asset.sh TARGET [build-dir]   (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
target=$1
build=${2:-"$root/build"}
cmake -S "$root" -B "$build" -G Ninja >/dev/null
ninja -C "$build" "$target"
