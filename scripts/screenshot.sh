#!/usr/bin/env bash
# Makes docs/screenshot.png: the main window on a virtual display, showing a
# taught left click; and docs/event-timing.png: the same window with
# Options > Event Timing open over it, showing that click's timing.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/virtual_display.sh

program=$(mktemp --suffix=.klk)
{
  printf '%s\r\r\n' 412 305 1 10 0
  for _ in $(seq 2 99); do printf '%s\r\r\n' 0 0 0 1 4; done
  printf '0\r\r\n'
  printf '%s\r\r\n' '[Klikomat extensions 1]' event.1.hold_ms=50 event.1.jitter_px=3 event.1.wait_jitter_ms=250
} >"$program"

start_virtual_display 1024x768x24
"${KLIKOMAT:-build/Klikomat}" "$program" &
klikomat=$!
# The window's title is what --version prints.
screenshot_window "$("${KLIKOMAT:-build/Klikomat}" --version)" docs/screenshot.png
echo "Saved docs/screenshot.png"

# From the keyboard, as a user would: the File menu, across to Options, then
# the entry's letter. Each menu takes a moment to open.
xdotool key alt+f
sleep 0.3
xdotool key Right
sleep 0.3
xdotool key e
timeout 10 xdotool search --sync --onlyvisible --name '^Event 1 Timing$' >/dev/null
sleep 0.5  # let it paint
# The whole screen, cut to the two windows on its black background.
import -window root -trim +repage docs/event-timing.png
echo "Saved docs/event-timing.png"

kill $klikomat
rm -f "$program"
