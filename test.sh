#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then the same tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer, and a minute of
# fuzzing for each fuzz target.
set -euo pipefail
cd "$(dirname "$0")"

scripts/ensure_packages.sh
scripts/build.sh
(cd build && ctest --output-on-failure -j 2)
scripts/sanitize.sh
scripts/fuzz.sh 60
