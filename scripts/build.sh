#!/usr/bin/env bash
# Configures (once) and builds into build/. Extra arguments go to the build
# (for example --target Klikomat).
set -euo pipefail
cd "$(dirname "$0")/.."

# ccache shares compiled objects between clones and work trees of the project.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$PWD")}" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
fi
cmake --build build -j "$(nproc)" "$@"
