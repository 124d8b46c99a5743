# Shared by run.sh and test.sh: installs what is missing and configures a build.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=${ORV_JOBS:-$(nproc)}

"$ROOT/scripts/install-deps.sh"

# configure <build dir> <build type> [extra cmake args...]
# Clang compiles the project's batched sources in about half the time GCC
# takes, which is most of a fresh build.
configure() {
  local dir=$1 type=$2; shift 2
  local cc cxx
  cc=$(command -v clang)
  cxx=$(command -v clang++)
  # A folder built with another compiler starts afresh: on a switch CMake
  # drops the other settings given here.
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$cxx" "$dir/CMakeCache.txt"; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" "$@" >/dev/null
}
