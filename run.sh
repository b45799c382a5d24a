#!/usr/bin/env bash
# Installs what is missing, builds, and starts Klikomat.
set -euo pipefail
cd "$(dirname "$0")"

scripts/ensure_packages.sh
scripts/build.sh
exec build/Klikomat --help
