#!/usr/bin/env bash
# Runs both fuzz targets longer than ./test.sh does and prints their
# executions per second. Usage: bench/fuzz.sh [SECONDS] (default 600 each,
# side by side). Builds build-asan/ first when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
[ -x build-asan/tests/fuzz/command_line_fuzz ] || scripts/sanitize.sh -R '^$' >/dev/null
echo "Fuzzing for $seconds s per target, both at once, on $(nproc) cores" \
     "($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load $(cut -d' ' -f1 /proc/loadavg))"
scripts/fuzz.sh "$seconds"
