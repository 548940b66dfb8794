#!/bin/sh
# Regenerates the program's icons in assets/icons/ with the build's icon tool (tools/make_icons.cpp).
# Usage: scripts/make_icons.sh [build-dir]   (default: build)
exec "$(dirname "$0")/build_asset.sh" icons "$@"
