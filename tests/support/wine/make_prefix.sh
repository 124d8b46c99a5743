#!/bin/sh
# Prepares the Wine prefix the tests of the Windows forms share: made once,
# brought up to date when it exists. Usage: make_prefix.sh <prefix folder>
set -eu
prefix=$1
mkdir -p "$prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64)
server=/usr/lib/wine/wineserver
[ -x "$server" ] || server=$(command -v wineserver)
# Any program makes a missing prefix, and brings an old one up to date.
"$wine" cmd /c exit 0 </dev/null >/dev/null 2>&1 || true
# The server writes the prefix's registry as it ends, a few seconds after
# its last program.
"$server" -w
test -f "$prefix/system.reg"
