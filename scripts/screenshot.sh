#!/usr/bin/env bash
# Makes docs/screenshot.png: the main window on a virtual display, showing a
# taught left click; docs/event-timing.png: the same window with
# Options > Event Settings open over it, showing that click's timing; and
# docs/drag-event.png: the box open on an "L Btn Drag" event, with its end.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/virtual_display.sh

# A program whose event 1 is enabled at 412, 305 with a wait of 10 seconds,
# the record's action $1 and the extension block's lines after it.
write_program() {
  local action=$1
  shift
  printf '%s\r\r\n' 412 305 1 10 "$action"
  for _ in $(seq 2 99); do printf '%s\r\r\n' 0 0 0 1 4; done
  printf '0\r\r\n'
  printf '%s\r\r\n' '[Klikomat extensions 1]' "$@"
}

# Opens Options > Event Settings from the keyboard, as a user would: the File
# menu, across to Options, then the entry's letter. Each menu takes a moment
# to open. Saves the whole screen, cut to the two windows on its black
# background, to $1. With "beside" as $2, the box is moved to the right of the
# window, which shows the event's action then.
screenshot_event_settings() {
  xdotool key alt+f
  sleep 0.3
  xdotool key Right
  sleep 0.3
  xdotool key e
  local box
  box=$(timeout 10 xdotool search --sync --onlyvisible --name '^Event 1 Settings$' | head -n1)
  if [ "${2:-}" = beside ]; then
    local main X Y WIDTH
    main=$(xdotool search --onlyvisible --name "^$title\$" | head -n1)
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool windowmove "$box" $((X + WIDTH + 10)) "$Y"
  fi
  sleep 0.5  # let it paint
  import -window root -trim +repage "$1"
  echo "Saved $1"
}

click=$(mktemp --suffix=.klk)
drag=$(mktemp --suffix=.klk)
write_program 0 event.1.hold_ms=50 event.1.jitter_px=3 event.1.wait_jitter_ms=250 >"$click"
write_program 4 event.1.hold_ms=400 event.1.action=left-drag event.1.to_x=640 event.1.to_y=305 >"$drag"

start_virtual_display 1024x768x24
# The window's title is what --version prints.
title=$("${KLIKOMAT:-build/Klikomat}" --version)

"${KLIKOMAT:-build/Klikomat}" "$click" &
klikomat=$!
screenshot_window "$title" docs/screenshot.png
echo "Saved docs/screenshot.png"
screenshot_event_settings docs/event-timing.png
kill $klikomat
wait $klikomat || true

"${KLIKOMAT:-build/Klikomat}" "$drag" &
klikomat=$!
# At the screen's left, so that the box fits beside it.
main=$(xdotool search --sync --onlyvisible --name "^$title\$" | head -n1)
xdotool windowmove --sync "$main" 20 200
sleep 0.5
screenshot_event_settings docs/drag-event.png beside
kill $klikomat
rm -f "$click" "$drag"
