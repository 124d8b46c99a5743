#!/usr/bin/env bash
# Runs a command on the test run's Xvfb display; starts a private one when
# the shared one is missing (a test binary run outside ctest, say).
set -euo pipefail
dir=$1; shift
if [ -s "$dir/display" ]; then
  export DISPLAY=":$(tr -d '[:space:]' <"$dir/display")"
  export QT_QPA_PLATFORM=xcb
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb "$@"
