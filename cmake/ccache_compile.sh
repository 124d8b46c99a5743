#!/bin/sh
# Runs one compile through ccache: ccache_compile.sh <source dir> <ccache> <compiler> <args...>
# Paths under the source dir are hashed relative to it, so clones in other
# folders share objects. A precompiled header is the exception: it records
# the absolute paths of what it includes, and #pragma once then fails
# when a header is included again from another folder's copy. It is cached
# under its own folder's paths only.
basedir=$1
ccache=$2
shift 2
pch=
for arg in "$@"; do
  case $arg in
    *.gch|*.pch) pch=1 ;;
  esac
done
if [ -z "$pch" ]; then
  CCACHE_BASEDIR=$basedir
  export CCACHE_BASEDIR
fi
exec "$ccache" "$@"
