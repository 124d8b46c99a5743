#!/usr/bin/env bash
# Stops the Xvfb that start_xvfb.sh started.
dir=$1
if [ -f "$dir/pid" ]; then
  kill "$(cat "$dir/pid")" 2>/dev/null || true
  rm -f "$dir/pid" "$dir/display"
fi
exit 0
