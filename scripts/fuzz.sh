#!/usr/bin/env bash
# Fuzzes one reader of outside files with libFuzzer for a while, under the
# address and undefined-behaviour sanitizers:
#
#   bash scripts/fuzz.sh READER SECONDS
#
# READER is one of: abr, layer_file, pdata, gif, image, cloud_reply, psd,
# draft_package, sound, brush_file.
# The corpus grows in build/fuzz/corpus/READER (seeds from the project's own
# writers and fixtures, and pictures, PSD files and sounds that ImageMagick,
# sox and ffmpeg make here); inputs that crash or hang land in
# build/fuzz/findings/READER. Exit 0 when the run found nothing. The psd
# reader builds its layers in a GL context: it runs on an Xvfb display of
# its own.
# ORV_JOBS sets the build jobs (default: every core).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

readers="abr layer_file pdata gif image cloud_reply psd draft_package sound brush_file"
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
  image)
    # Photographs and drawings in the kinds a painter brings: PNG of every
    # colour type (16-bit, interlaced, palette), baseline, progressive, grey,
    # CMYK and rotated JPEG, pictures wider than the largest canvas.
    if [ ! -f "$corpus/pic-rose.jpg" ]; then
      convert rose: -strip -quality 90 "$corpus/pic-rose.jpg"
      convert rose: -strip "$corpus/pic-rose.png"
      convert -seed 7 -size 48x32 plasma:fractal -depth 8 -strip "$corpus/pic-rgb.png"
      convert -seed 8 -size 40x30 plasma:fractal -alpha set -channel A -fx 'i/w' +channel -depth 8 -strip \
        "$corpus/pic-rgba.png"
      convert -size 32x24 gradient:black-white -colorspace Gray -depth 8 -strip "$corpus/pic-gray.png"
      convert -seed 9 -size 32x24 plasma:fractal -colors 16 -strip "PNG8:$corpus/pic-palette.png"
      convert -size 24x16 gradient:red-blue -depth 16 -strip "PNG48:$corpus/pic-16bit.png"
      convert -seed 10 -size 32x24 plasma:fractal -interlace PNG -depth 8 -strip "$corpus/pic-interlaced.png"
      convert -size 7000x2 xc:orange -depth 8 -strip "$corpus/pic-wide.png"
      convert -seed 11 -size 48x32 plasma:fractal -quality 85 -strip "$corpus/pic-baseline.jpg"
      convert -seed 12 -size 48x32 plasma:fractal -interlace JPEG -quality 70 -strip "$corpus/pic-progressive.jpg"
      convert -size 32x24 gradient:white-black -colorspace Gray -quality 80 -strip "$corpus/pic-gray.jpg"
      convert -seed 13 -size 32x24 plasma:fractal -colorspace CMYK -quality 80 -strip "$corpus/pic-cmyk.jpg"
      convert -seed 14 -size 40x24 plasma:fractal -quality 80 -orient RightTop "$corpus/pic-rotated.jpg"
      convert -size 6100x4 xc:teal -quality 60 -strip "$corpus/pic-wide.jpg"
    fi ;;
  psd)
    # Layered files of another writer than our own: RLE, ZIP and raw
    # channels, RGB with a translucent layer, and CMYK.
    if [ ! -f "$corpus/im-a.psd" ]; then
      convert -size 48x40 "xc:#ffeedd" \( -size 48x40 gradient:red-blue \) \
        \( -size 30x20 xc:green -alpha set -channel A -evaluate set 50% +channel \) \
        -type TrueColorAlpha -depth 8 -strip "psd:$corpus/im-a.psd"
      convert -seed 3 -size 32x24 plasma:fractal -type TrueColor -depth 8 -strip -compress Zip "psd:$corpus/im-b.psd"
      convert -size 32x24 xc:blue -colorspace CMYK -depth 8 -strip "psd:$corpus/im-c.psd"
      convert -size 32x24 gradient:yellow-purple -type TrueColor -depth 8 -strip -compress None "psd:$corpus/im-d.psd"
    fi ;;
  sound)
    # Short sounds in every container an animator imports, at several
    # rates, widths and channel counts.
    if [ ! -f "$corpus/s-a.wav" ]; then
      sox -n -r 8000 -c 1 -b 16 "$corpus/s-a.wav" synth 0.25 sine 440
      sox -n -r 48000 -c 2 -b 24 "$corpus/s-b.wav" synth 0.05 sine 300 sine 500
      sox -n -r 22050 -c 1 -e floating-point -b 32 "$corpus/s-c.wav" synth 0.1 square 200
      sox -n -r 8000 -c 1 -b 8 -e unsigned-integer "$corpus/s-d.wav" synth 0.25 sine 400
      sox -n -r 16000 -c 2 "$corpus/s-e.aiff" synth 0.1 sine 1000
      sox -n -r 8000 -c 1 -b 16 "$corpus/s-f.au" synth 0.25 sine 700
      sox -n -r 11025 -c 1 "$corpus/s-g.flac" synth 0.25 sine 250
      sox -n -r 22050 -c 1 "$corpus/s-h.ogg" synth 0.25 sine 600
      sox -n -r 8000 -c 1 "$corpus/s-i.w64" synth 0.1 sine 900
      sox -n -r 8000 -c 1 "$corpus/s-j.caf" synth 0.1 sine 800
      tone() { echo "sine=frequency=500:duration=0.3:sample_rate=$1"; }
      ffmpeg -v error -f lavfi -i "$(tone 22050)" -ac 1 -c:a libmp3lame -b:a 32k "$corpus/s-k.mp3"
      ffmpeg -v error -f lavfi -i "$(tone 22050)" -ac 1 -c:a aac -b:a 32k "$corpus/s-l.m4a"
      ffmpeg -v error -f lavfi -i "$(tone 22050)" -ac 1 -c:a aac -b:a 32k -f adts "$corpus/s-m.aac"
      ffmpeg -v error -f lavfi -i "$(tone 48000)" -ac 1 -c:a libopus -b:a 16k "$corpus/s-n.opus.ogg"
      ffmpeg -v error -f lavfi -i "$(tone 48000)" -ac 2 -c:a ac3 -b:a 64k "$corpus/s-o.ac3"
      ffmpeg -v error -f lavfi -i "$(tone 44100)" -ac 1 -c:a flac "$corpus/s-p.mka"
    fi ;;
esac

export ORV_FUZZ_SEED_DIR="$corpus"
# The readers' scratch files (the inputs, the drafts an import makes, their
# database) live in memory where it can: the imports write and sync files
# on every run.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  TMPDIR=$(mktemp -d /dev/shm/orv-fuzz.XXXXXX)
  export TMPDIR
  trap 'rm -rf "$TMPDIR"' EXIT
fi
export QT_QPA_PLATFORM=offscreen
# The readers log every refusal; a fuzzing run makes millions.
export QT_LOGGING_RULES="*=false"
# The peak memory a run reports holds AddressSanitizer's quarantine of freed
# blocks too: up to 256 MiB, spread over more size classes as the inputs
# grow, so it rises slowly over a run (cloud_reply: from about 700 to 820 MB
# in 280,000 runs, flat at 290 MB with quarantine_size_mb=0).
export ASAN_OPTIONS="use_sigaltstack=0:allocator_may_return_null=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$ROOT/tests/ubsan.supp"
export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp:print_suppressions=0"
# One input may take 20 s and 2 GiB at most: a reader that needs more is a
# finding.
run=()
options=()
case "$reader" in
  psd) run=("$ROOT/tests/support/xvfb/with_display.sh" "$build/xvfb") ;;
  # libpng prints every damaged chunk on stderr itself; libFuzzer's own
  # lines and the sanitizers' reports still come out.
  image) options=(-close_fd_mask=2) ;;
esac
"${run[@]}" "$build/fuzz/bin/fuzz_$reader" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
  -artifact_prefix="$findings/" -print_final_stats=1 "${options[@]}" "$corpus"
