# Sourced by scripts that need an X display where there is none: starts Xvfb
# (on a display number it picks itself) with openbox, and exports DISPLAY.
# Both stop when the sourcing script exits. Also sets GTK up for a machine with
# no desktop session.

start_virtual_display() {
  local geometry=${1:-1280x800x24}
  local number_file
  number_file=$(mktemp)
  Xvfb -displayfd 1 -screen 0 "$geometry" -nolisten tcp >"$number_file" 2>/dev/null &
  VIRTUAL_DISPLAY_PIDS="$!"
  for _ in $(seq 100); do
    [ -s "$number_file" ] && break
    sleep 0.05
  done
  if [ ! -s "$number_file" ]; then
    echo "Xvfb did not start." >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$number_file")"
  rm -f "$number_file"
  openbox --sm-disable >/dev/null 2>&1 &
  VIRTUAL_DISPLAY_PIDS="$VIRTUAL_DISPLAY_PIDS $!"
  trap 'kill $VIRTUAL_DISPLAY_PIDS 2>/dev/null' EXIT
}

# Saves a picture of the window titled $1, frame included, to $2, once mapped.
screenshot_window() {
  local window
  window=$(xdotool search --sync --onlyvisible --name "^$1\$" | head -n1)
  sleep 0.5  # let it paint
  import -frame -window "$window" "$2"
}

# GTK keeps file-dialog settings in dconf, reached through the session bus.
# Without a bus it warns on the terminal for every setting (or has one launched
# for the display, left running after it): keep the settings in memory instead.
settings_in_memory_without_session_bus() {
  if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/bus" ]; then
    export DBUS_SESSION_BUS_ADDRESS=disabled: GSETTINGS_BACKEND=memory
  fi
}
