#!/bin/sh
# installed_version.sh VERSION: run inside the Debian 13 system, the installed
# Klikomat says it is that version.
printed=$(Klikomat --version) || exit 1
[ "$printed" = "Klikomat $1" ] || { echo "FAIL: Klikomat --version printed '$printed'" >&2; exit 1; }
echo "$printed"
