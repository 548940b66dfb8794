#!/bin/sh
# Rebuilds the default sounds assets/nl.mp3 and assets/zd.mp3 with the build's sound tool (tools/make_sounds.cpp).
# Usage: scripts/make_sounds.sh [build-dir]   (default: build)
exec "$(dirname "$0")/build_asset.sh" sounds "$@"
