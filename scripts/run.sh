#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
BUILD="$ROOT/build/release"
configure "$BUILD" RelWithDebInfo -DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCHMARKS=OFF
cmake --build "$BUILD" -j "$JOBS"
# Chromium refuses to start its sandbox for root; the web pages then run
# without it, as this says.
if [ "$(id -u)" = 0 ] && [ -z "${QTWEBENGINE_DISABLE_SANDBOX:-}" ]; then
  echo "Running as root: web pages run without Chromium's sandbox" >&2
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting the program under Xvfb" >&2
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$BUILD/bin/orvina" "$@"
fi
exec "$BUILD/bin/orvina" "$@"
