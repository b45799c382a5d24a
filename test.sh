#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

scripts/ensure_packages.sh
scripts/build.sh
cd build
ctest --output-on-failure -j 2

# The Windows build: cross-built with MinGW-w64, its tests run under Wine.
cd ..
scripts/build_windows.sh
cd build-windows
ctest --output-on-failure -j 2
