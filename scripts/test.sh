#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
BUILD="$ROOT/build/test"
# The Windows forms of the update helper and the thumbnail provider, whose
# tests run under Wine in the same suite.
bash "$ROOT/scripts/windows.sh"
configure "$BUILD" Debug -DORV_BUILD_BENCHMARKS=OFF -DORV_WINDOWS_BUILD_DIR="$ROOT/build/windows"
cmake --build "$BUILD" -j "$JOBS"
cd "$BUILD"
# Most tests wait on loopback servers, child programs and their displays
# more than they compute: one test a core leaves about half the processor
# idle, so two run on each.
# A walk holds a program, its display and the test, up to about a GiB
# together: more of them than the memory takes would send a start to the
# out-of-memory killer.
MEM_GIB=$(awk '/^MemAvailable:/ { print int($2 / 1048576) }' /proc/meminfo)
MEM_JOBS=$(( MEM_GIB > 2 ? MEM_GIB : 2 ))
TEST_JOBS=$(( JOBS * 2 < MEM_JOBS ? JOBS * 2 : MEM_JOBS ))
TEST_JOBS=${ORV_TEST_JOBS:-$TEST_JOBS}
# A test that fails once is run once more before the run fails: a few of the
# newest walks still depend on timing under a full machine, and their second
# failure fails the run. The log keeps the first failure's output.
ctest --output-on-failure -j "$TEST_JOBS" --repeat until-pass:2 "$@" && exit 0
rc=$?
# A log cut to its tail still names the failing cases and their first lines.
echo "Failing cases:"
grep -h -A4 -E ': Failure$|^\[  FAILED  \] [A-Za-z0-9_/.]+ \(' Testing/Temporary/LastTest.log 2>/dev/null | tail -n 60
exit "$rc"
