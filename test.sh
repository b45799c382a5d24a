#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then the same tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer, and a minute of
# fuzzing for each fuzz target; last, the Windows build and its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")"

scripts/ensure_packages.sh
scripts/build.sh
(cd build && ctest --output-on-failure -j 2)
scripts/sanitize.sh
scripts/fuzz.sh 60

# The Windows build: cross-built with MinGW-w64, its tests run under Wine.
scripts/build_windows.sh
(cd build-windows && ctest --output-on-failure -j 2)
