#!/bin/sh
# Regenerates assets/about.jpg with the build's picture tool (tools/make_about_picture.cpp).
# Usage: scripts/make_about_picture.sh [build-dir]   (default: build)
exec "$(dirname "$0")/build_asset.sh" about_picture "$@"
