#!/usr/bin/env bash
# Builds the sanitizer build, runs its tests and sums up the sanitizers'
# reports. Exit 0 only when every test passed and no report was written.
#
#   bash scripts/sanitize.sh            # address and undefined: build/asan, every test
#   bash scripts/sanitize.sh thread     # thread: build/tsan, the engine's threaded tests
#   bash scripts/sanitize.sh address -R paint_test   # further arguments go to ctest
#
# ORV_JOBS sets the build jobs (default: every core); ORV_TEST_JOBS the tests
# run at once (default: the build jobs).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

kind=address
if [ $# -gt 0 ] && [[ $1 != -* ]]; then
  kind=$1
  shift
fi
case "$kind" in
  address)
    build="$ROOT/build/asan"
    sanitize="address;undefined"
    targets=()
    tests=()
    ;;
  thread)
    build="$ROOT/build/tsan"
    sanitize="thread"
    # The engine's tests that run work on threads of their own: the task
    # threads and pools, the paint engine's IO thread and its exit, the
    # draft storage and manager, the layer tree's compositor and the API.
    targets=(engine_common_test core_test paint_engine_test exit_engine_test manager_test drafts_test
             layer_test engine_api_test)
    tests=(-R "^($(IFS='|'; echo "${targets[*]}"))(\.|$)")
    ;;
  *)
    echo "usage: $0 [address|thread] [ctest arguments...]" >&2
    exit 2
    ;;
esac

started=$(date +%s)
configure "$build" Debug -DORV_BUILD_BENCHMARKS=OFF "-DORV_SANITIZE=$sanitize"
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$build" -j "$JOBS" --target "${targets[@]}"
else
  cmake --build "$build" -j "$JOBS"
fi
built=$(date +%s)

rc=0
ctest --test-dir "$build" --output-on-failure -j "${ORV_TEST_JOBS:-$JOBS}" "${tests[@]}" "$@" || rc=$?
ended=$(date +%s)

# Each report's first line, counted per test; a test's output sits between
# its "N/M Testing: name" and "N/M Test: name" lines in the log.
log="$build/Testing/Temporary/LastTest.log"
pattern='ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|WARNING: ThreadSanitizer'
echo
echo "Sanitizer reports ($kind):"
reports=0
if [ -f "$log" ]; then
  reports=$(grep -cE "$pattern" "$log" || true)
  awk -v pattern="$pattern" '
    /^[0-9]+\/[0-9]+ Testing: / { test = $3 }
    $0 ~ pattern { count[test]++; if (!(test in first)) first[test] = $0 }
    END { for (t in count) printf "  %-40s %3d  %s\n", t, count[t], first[t] }
  ' "$log" | sort
fi
[ "$reports" -eq 0 ] && echo "  none"
echo "Build $((built - started)) s, tests $((ended - built)) s; $reports report(s); ctest exit $rc."
if [ "$reports" -ne 0 ] && [ "$rc" -eq 0 ]; then
  rc=1
fi
exit "$rc"
