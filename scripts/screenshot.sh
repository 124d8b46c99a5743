#!/usr/bin/env bash
# Makes the README's picture of the draw screen with the program itself: builds
# it as run.sh does, starts it under Xvfb with a fresh data folder, makes a
# new canvas, paints a few strokes with X input and saves the window to
# docs/draw-screen.png (or the path given).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
BUILD="$ROOT/build/release"
OUT=${1:-$ROOT/docs/draw-screen.png}
configure "$BUILD" RelWithDebInfo -DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCHMARKS=OFF
cmake --build "$BUILD" -j "$JOBS"

work=$(mktemp -d -t orvina-shot.XXXXXX)
trap 'kill "${program:-0}" 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/.config" XDG_DATA_HOME="$work/.local/share"
export XDG_RUNTIME_DIR="$work/.runtime" QT_SCALE_FACTOR=1 LIBGL_ALWAYS_SOFTWARE=1
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

# The rest runs on a display of its own.
export OUT BUILD work
exec xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
set -euo pipefail
# In a session of its own: the program signals its own process group.
setsid "$BUILD/bin/orvina" >"$work/out.txt" 2>&1 &
program=$!
# A window of the program by its title, once it shows.
window_named() { xdotool search --sync --onlyvisible --pid "$program" --name "$1" 2>/dev/null | head -n 1; }
# Waits until two looks at the window a second apart are the same.
settle() {
  local last="" now
  for _ in $(seq 1 120); do
    now=$(import -window "$1" rgb:- 2>/dev/null | md5sum)
    [ "$now" = "$last" ] && return 0
    last=$now
    sleep 1
  done
  return 1
}
home=$(timeout 180 bash -c "$(declare -f window_named); program=$program; window_named Orvina")
settle "$home"
# No window manager: focus is given, not asked for; X may refuse the focus
# of a window that is going away, which changes nothing here.
xdotool windowfocus "$home" key --delay 50 ctrl+n || true
sleep 2
xdotool windowfocus "$home" key Return || true
# The drawing window: the shown window of the program that is not the home.
draw=""
for _ in $(seq 1 180); do
  draw=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | grep -vx "$home" | head -n 1 || true)
  [ -n "$draw" ] && break
  sleep 1
done
[ -n "$draw" ]
settle "$draw"
eval "$(xdotool getwindowgeometry --shell "$draw")"
# A few strokes across the canvas, as a pen would draw them.
stroke() {
  xdotool mousemove --window "$draw" "$1" "$2" mousedown 1
  for i in $(seq 1 40); do
    xdotool mousemove --window "$draw" $(( $1 + ($3 - $1) * i / 40 )) $(( $2 + ($4 - $2) * i / 40 + (i % 10 - 5) ))
  done
  xdotool mouseup 1
}
stroke 300 400 800 300
stroke 320 500 820 420
stroke 420 250 520 650
xdotool mousemove --window "$draw" 760 54
settle "$draw"
mkdir -p "$(dirname "$OUT")"
import -window "$draw" "$OUT"
echo "screenshot: $OUT"
kill "$program"
'
