#!/usr/bin/env bash
# Starts one Xvfb for the whole test run; its display number goes to DIR/display.
set -euo pipefail
dir=$1
mkdir -p "$dir"
if [ -f "$dir/pid" ] && kill -0 "$(cat "$dir/pid")" 2>/dev/null && [ -s "$dir/display" ]; then
  exit 0
fi
rm -f "$dir/display" "$dir/pid"
# -displayfd picks a free display and writes its number once the server is ready.
setsid Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp +extension GLX \
  3>"$dir/display" </dev/null >"$dir/xvfb.log" 2>&1 &
echo $! >"$dir/pid"
for _ in $(seq 1 100); do
  if [ -s "$dir/display" ]; then
    echo "Xvfb ready on :$(tr -d '[:space:]' <"$dir/display")"
    exit 0
  fi
  sleep 0.1
done
echo "Xvfb did not start; see $dir/xvfb.log" >&2
cat "$dir/xvfb.log" >&2 || true
exit 1
