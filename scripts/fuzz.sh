#!/usr/bin/env bash
# Fuzzes one reader of outside files with libFuzzer for a while, under the
# address and undefined-behaviour sanitizers:
#
#   bash scripts/fuzz.sh READER SECONDS
#
# READER is one of: abr, layer_file, pdata, gif, image, cloud_reply.
# The corpus grows in build/fuzz/corpus/READER (seeds from the project's own
# writers and fixtures); inputs that crash or hang land in
# build/fuzz/findings/READER. Exit 0 when the run found nothing.
# ORV_JOBS sets the build jobs (default: every core).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

readers="abr layer_file pdata gif image cloud_reply"
if [ $# -ne 2 ] || ! [[ " $readers " == *" $1 "* ]] || ! [[ $2 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 READER SECONDS   (READER: ${readers// /, })" >&2
  exit 2
fi
reader=$1
seconds=$2
build="$ROOT/build/fuzz"

configure "$build" Debug -DORV_BUILD_BENCHMARKS=OFF -DORV_BUILD_FUZZERS=ON "-DORV_SANITIZE=address;undefined"
cmake --build "$build" -j "$JOBS" --target "fuzz_$reader"

corpus="$build/corpus/$reader"
findings="$build/findings/$reader"
mkdir -p "$corpus" "$findings"
case "$reader" in
  cloud_reply)
    cp -n "$ROOT"/tests/src/cloudDraft/common/fixtures/*_reply.json "$corpus"/ ;;
  gif)
    # Two small animations of our own making, one of them with a palette
    # per frame.
    [ -f "$corpus/seed-a.gif" ] || convert -size 8x6 xc:red xc:blue -delay 10 "$corpus/seed-a.gif"
    [ -f "$corpus/seed-b.gif" ] || convert -size 5x5 gradient:white-black -size 5x5 xc:green \
      +map -delay 4 "$corpus/seed-b.gif" ;;
esac

export ORV_FUZZ_SEED_DIR="$corpus"
export QT_QPA_PLATFORM=offscreen
# The readers log every refusal; a fuzzing run makes millions.
export QT_LOGGING_RULES="*=false"
export ASAN_OPTIONS="use_sigaltstack=0:allocator_may_return_null=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$ROOT/tests/ubsan.supp"
export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp:print_suppressions=0"
# One input may take 20 s and 2 GiB at most: a reader that needs more is a
# finding.
"$build/fuzz/bin/fuzz_$reader" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
  -artifact_prefix="$findings/" -print_final_stats=1 "$corpus"
