# Sourced by the private desktops of the tests (mutter_desktop.sh,
# kde_desktop.sh): a runtime folder, a session bus and PipeWire of their own,
# and daemons that all stop with the script, so nothing is left behind when
# the test dies.
#
# The sourcing script sets: run (the runtime folder, made 0700 here) and
# desktop (XDG_CURRENT_DESKTOP), then calls start_bus, start_pipewire, its own
# daemons with start, and await_wireplumber.

mkdir -p -m 700 "$run"
run=$(cd "$run" && pwd)

export XDG_RUNTIME_DIR=$run
export DBUS_SESSION_BUS_ADDRESS=unix:path=$run/bus
export WAYLAND_DISPLAY=klk-wl
export XDG_CURRENT_DESKTOP=$desktop XDG_SESSION_TYPE=wayland
# Nothing of the user's settings is read or written, no accessibility bus.
export XDG_CONFIG_HOME=$run/config XDG_DATA_HOME=$run/data XDG_STATE_HOME=$run/state XDG_CACHE_HOME=$run/cache
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 GTK_A11Y=none
unset DISPLAY

pids=()
stop_all() {
  trap '' TERM INT HUP
  # The daemons first, the bus last: they see their peers go before it.
  local i
  for ((i = ${#pids[@]} - 1; i > 0; i--)); do kill -TERM "${pids[i]}" 2>/dev/null; done
  for ((i = ${#pids[@]} - 1; i > 0; i--)); do wait "${pids[i]}" 2>/dev/null; done
  # What the bus started on demand is a child of the bus, not of this
  # script: whatever still has this session's runtime folder goes too.
  local pid
  for pid in $(grep -lsz "^XDG_RUNTIME_DIR=$run\$" /proc/[0-9]*/environ | cut -d/ -f3); do
    [ "$pid" != "$$" ] && [ "$pid" != "${pids[0]:-}" ] && kill -TERM "$pid" 2>/dev/null
  done
  [ ${#pids[@]} -gt 0 ] && kill -TERM "${pids[0]}" 2>/dev/null && wait "${pids[0]}" 2>/dev/null
  exit 0
}
trap stop_all TERM INT HUP

# start LOG COMMAND...: a daemon that gets SIGTERM when this script dies.
start() {
  local log=$1
  shift
  setpriv --pdeathsig TERM "$@" >"$run/$log.log" 2>&1 </dev/null &
  pids+=("$!")
}

has_name() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true
}

# wait_for NAME...: until every name is owned; 20 s at most.
wait_for() {
  local name
  for name in "$@"; do
    for _ in $(seq 1000); do
      has_name "$name" && continue 2
      sleep 0.02
    done
    echo "${0##*/}: $name did not appear on the bus; logs in $run" >&2
    stop_all
  done
}

# start_bus [SERVICE...]: a bus that starts on demand only the permission
# store and the named D-Bus services of /usr/share/dbus-1/services: the
# document portal (a FUSE mount) and the user's other services stay out.
start_bus() {
  mkdir -p "$run/services"
  local service
  for service in org.freedesktop.impl.portal.PermissionStore "$@"; do
    cp "/usr/share/dbus-1/services/$service.service" "$run/services/" 2>/dev/null
  done
  cat >"$run/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$run/bus</listen>
  <servicedir>$run/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  start dbus dbus-daemon --nofork --nopidfile --config-file="$run/bus.conf"
  for _ in $(seq 500); do [ -S "$run/bus" ] && break; sleep 0.01; done
}

# start_portal BACKEND: the desktop portal with that backend's portals alone,
# as on a machine with no other desktop installed: a backend of another
# desktop is never chosen as a last resort. KLIKOMAT_OTHER_PORTALS names
# backends to show it as installed too (none of them running).
start_portal() {
  mkdir -p "$run/portals"
  local backend
  for backend in "$1" ${KLIKOMAT_OTHER_PORTALS:-}; do
    cp "/usr/share/xdg-desktop-portal/portals/$backend.portal" "$run/portals/"
  done
  XDG_DESKTOP_PORTAL_DIR=$run/portals start portal /usr/libexec/xdg-desktop-portal
  wait_for org.freedesktop.portal.Desktop
}

start_pipewire() {
  start pipewire pipewire
  # WirePlumber gives up at once when PipeWire's socket is not there yet.
  for _ in $(seq 500); do [ -S "$run/pipewire-0" ] && break; sleep 0.01; done
  start wireplumber wireplumber
}

# Screen casts get their format only once WirePlumber links them: it is up
# when its "default" metadata is.
await_wireplumber() {
  wireplumber_up() { pw-cli ls Metadata 2>/dev/null | grep -q 'metadata.name = "default"'; }
  for _ in $(seq 200); do
    wireplumber_up && return
    sleep 0.05
  done
  echo "${0##*/}: WirePlumber did not come up; logs in $run" >&2
  stop_all
}

# Says the desktop is ready, then stays until the test closes our input (or
# dies, which closes it too).
serve_until_input_closes() {
  echo ready
  while read -r _; do :; done
  stop_all
}
