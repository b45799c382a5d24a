#!/usr/bin/env bash
# mutter_desktop.sh RUN_DIR [WIDTHxHEIGHT]
#
# A private GNOME-like desktop for tests: a session bus, PipeWire and
# WirePlumber, headless mutter with one virtual monitor, and the remote-desktop
# portal (xdg-desktop-portal with its GNOME backend), all with RUN_DIR as
# XDG_RUNTIME_DIR. Prints "ready" once every name is on the bus, then stays
# until its standard input closes (or it gets SIGTERM) and stops everything.
# Every daemon gets SIGTERM should this script itself be killed, so nothing is
# left behind when the test dies.
#
# Clients use: XDG_RUNTIME_DIR=RUN_DIR
#              DBUS_SESSION_BUS_ADDRESS=unix:path=RUN_DIR/bus
#              WAYLAND_DISPLAY=klk-wl
set -u
run=${1:?usage: mutter_desktop.sh RUN_DIR [WIDTHxHEIGHT]}
size=${2:-1024x768}
mkdir -p -m 700 "$run"
run=$(cd "$run" && pwd)

export XDG_RUNTIME_DIR=$run
export DBUS_SESSION_BUS_ADDRESS=unix:path=$run/bus
export WAYLAND_DISPLAY=klk-wl
export XDG_CURRENT_DESKTOP=GNOME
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
  # What the bus started on demand (the permission store) goes with the bus.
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
    echo "mutter_desktop: $name did not appear on the bus; logs in $run" >&2
    stop_all
  done
}

# A bus that starts only the permission store on demand: the document portal
# (a FUSE mount) and the user's other services stay out.
mkdir -p "$run/services"
cp /usr/share/dbus-1/services/org.freedesktop.impl.portal.PermissionStore.service "$run/services/" 2>/dev/null
cat >"$run/bus.conf" <<EOF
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
EOF
start dbus dbus-daemon --nofork --nopidfile --config-file="$run/bus.conf"
for _ in $(seq 500); do [ -S "$run/bus" ] && break; sleep 0.01; done

start pipewire pipewire
# WirePlumber gives up at once when PipeWire's socket is not there yet.
for _ in $(seq 500); do [ -S "$run/pipewire-0" ] && break; sleep 0.01; done
start wireplumber wireplumber
start mutter mutter --headless --wayland --no-x11 --wayland-display="$WAYLAND_DISPLAY" --virtual-monitor "$size"
wait_for org.gnome.Mutter.RemoteDesktop org.gnome.Mutter.ScreenCast
# The GNOME backend needs the Wayland display: started here, not by the bus.
start portal-gnome /usr/libexec/xdg-desktop-portal-gnome
wait_for org.freedesktop.impl.portal.desktop.gnome
start portal /usr/libexec/xdg-desktop-portal
wait_for org.freedesktop.portal.Desktop
# Screen casts get their format only once WirePlumber links them: it is up
# when its "default" metadata is.
wireplumber_up() { pw-cli ls Metadata 2>/dev/null | grep -q 'metadata.name = "default"'; }
for _ in $(seq 200); do
  wireplumber_up && break
  sleep 0.05
done
if ! wireplumber_up; then
  echo "mutter_desktop: WirePlumber did not come up; logs in $run" >&2
  stop_all
fi

echo ready
# Until the test closes our input (or dies, which closes it too).
while read -r _; do :; done
stop_all
