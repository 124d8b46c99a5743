#!/usr/bin/env bash
# Installs what is missing and builds the benchmarks, optimised, into
# build/bench/bench/bin/, with the program and the web view plug-in it
# loads at start into build/bench/bin/ for timing screens by hand. The test
# build leaves them out: timing -O0 code says little, and CI has no time to
# spare for them.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
BUILD="$ROOT/build/bench"
configure "$BUILD" RelWithDebInfo -DORV_BUILD_BENCHMARKS=ON
cmake --build "$BUILD" -j "$JOBS" --target orv_benchmarks orvina orvwebview
