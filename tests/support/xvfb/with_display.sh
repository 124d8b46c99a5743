#!/usr/bin/env bash
# Runs a command on an Xvfb display of its own. GUI tests running side by
# side on one display take the keyboard focus from each other's windows.
# Usage: with_display.sh <log folder> <command> [args...]
set -uo pipefail
dir=$1; shift
mkdir -p "$dir"
run=$(mktemp -d "$dir/run.XXXXXX")
# -displayfd picks a free display and writes its number once the server is
# ready; -terminate ends the server with its last client, also when the test
# is killed before it can stop it.
setsid env ORV_XVFB_RUN="$run" Xvfb -displayfd 3 -terminate -screen 0 1920x1080x24 -nolisten tcp +extension GLX \
  3>"$run/display" </dev/null >"$run/xvfb.log" 2>&1 &
xvfb=$!
# The shell reaps the server as soon as it ends (with its last client), and
# its number can then belong to any other process: only a process that is
# still this run's server is stopped.
ours() { { tr '\0' '\n' <"/proc/$xvfb/environ"; } 2>/dev/null | grep -qxF "ORV_XVFB_RUN=$run"; }
stop() { ours && kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$run"; }
trap stop EXIT
trap 'exit 143' TERM INT
for _ in $(seq 1 300); do
  [ -s "$run/display" ] && break
  if ! kill -0 "$xvfb" 2>/dev/null; then break; fi
  sleep 0.1
done
if [ ! -s "$run/display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$run/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(tr -d '[:space:]' <"$run/display")"
export QT_QPA_PLATFORM=xcb
"$@"
