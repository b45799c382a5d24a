#!/usr/bin/env bash
# in_root.sh SOURCE_DIR BUILD_DIR COMMAND...
#
# Runs COMMAND in a throw-away Debian 13 system with today's desktops
# (scripts/trixie_root.sh), with Klikomat's package, as the package.deb test
# made it, installed there by apt; the source and build trees are where they
# are here, so the test programs and desktop scripts run there as they are.
# Exits with COMMAND's status, or 77 (skipped) where the system cannot be
# made or entered.
set -euo pipefail
source_dir=$1
build=$2
shift 2
debs=("$build"/tests/package/deb/klikomat_*.deb)
if [ ! -f "${debs[0]}" ]; then
  echo "FAIL: no package in $build/tests/package/deb (the package.deb test makes it)." >&2
  exit 1
fi
exec "$source_dir/scripts/trixie_root.sh" run --deb "${debs[0]}" --bind "$source_dir" --bind "$build" -- "$@"
