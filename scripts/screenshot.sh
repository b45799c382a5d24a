#!/usr/bin/env bash
# Makes docs/screenshot.png: the main window on a virtual display, showing a
# taught left click.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/virtual_display.sh

program=$(mktemp --suffix=.klk)
{
  printf '%s\r\r\n' 412 305 1 10 0
  for _ in $(seq 2 99); do printf '%s\r\r\n' 0 0 0 1 4; done
  printf '0\r\r\n'
} >"$program"

start_virtual_display 1024x768x24
"${KLIKOMAT:-build/Klikomat}" "$program" &
klikomat=$!
# The window's title is what --version prints.
screenshot_window "$("${KLIKOMAT:-build/Klikomat}" --version)" docs/screenshot.png
kill $klikomat
rm -f "$program"
echo "Saved docs/screenshot.png"
