#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
BUILD="$ROOT/build/test"
configure "$BUILD" Debug
cmake --build "$BUILD" -j "$JOBS"
cd "$BUILD"
exec ctest --output-on-failure -j "$JOBS" "$@"
