#!/usr/bin/env bash
# Installs what is missing and cross-builds the Windows forms of the update
# helper and the thumbnail provider, with the Windows programs their tests run
# under Wine, into build/windows/bin/ (mingw-w64 on its installed headers).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$ROOT/scripts/install-deps.sh"
BUILD=${1:-$ROOT/build/windows}
launcher=()
if command -v ccache >/dev/null && [ -z "${CCACHE_DISABLE:-}" ]; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" "${launcher[@]}" >/dev/null
cmake --build "$BUILD" -j "${ORV_JOBS:-$(nproc)}"
