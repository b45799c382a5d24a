#!/usr/bin/env bash
# kde_desktop.sh RUN_DIR [WIDTHxHEIGHT]
#
# A private KDE Plasma desktop (5.27 or 6) for tests: a session bus, PipeWire and
# WirePlumber, a virtual (headless) kwin_wayland, and the desktop portal with
# its KDE backend, all with RUN_DIR as XDG_RUNTIME_DIR. Prints "ready" once
# every name is on the bus, then stays until its standard input closes (or it
# gets SIGTERM) and stops everything, with what the bus started on demand.
#
# Clients use: XDG_RUNTIME_DIR=RUN_DIR
#              DBUS_SESSION_BUS_ADDRESS=unix:path=RUN_DIR/bus
#              WAYLAND_DISPLAY=klk-wl
set -u
run=${1:?usage: kde_desktop.sh RUN_DIR [WIDTHxHEIGHT]}
size=${2:-1024x768}
desktop=KDE
source "$(dirname "${BASH_SOURCE[0]}")/private_session.sh"
# The portal says what it was asked, which the tests read in its log.
export QT_LOGGING_RULES="xdp-kde-*.debug=true"

# kwin_wayland carries a file capability that a container may refuse to
# grant; a copy has none. It keeps its name: under another one it does not
# find its own plugins.
mkdir -p "$run/bin"
cp /usr/bin/kwin_wayland "$run/bin/kwin_wayland"
plasma=$("$run/bin/kwin_wayland" --version 2>/dev/null | sed -n 's/^kwin \([0-9]*\)\..*/\1/p')
export KDE_SESSION_VERSION=${plasma:-5} KDE_FULL_SESSION=true

start_bus
start_pipewire
# KWin 6 crashes at start in a "full session" it did not start itself.
kwin_environment=()
[ "$KDE_SESSION_VERSION" -ge 6 ] && kwin_environment+=(-u KDE_FULL_SESSION)
kwin_environment+=(KWIN_COMPOSE=Q)
start kwin env "${kwin_environment[@]}" "$run/bin/kwin_wayland" --virtual --no-lockscreen --socket "$WAYLAND_DISPLAY" \
  --width "${size%x*}" --height "${size#*x}"
for _ in $(seq 1000); do [ -S "$run/$WAYLAND_DISPLAY" ] && break; sleep 0.02; done
wait_for org.kde.KWin
# The KDE backend needs the Wayland display: started here, not by the bus.
QT_QPA_PLATFORM=wayland start portal-kde /usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde
wait_for org.freedesktop.impl.portal.desktop.kde
start_portal kde
await_wireplumber
serve_until_input_closes
