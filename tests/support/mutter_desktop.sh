#!/usr/bin/env bash
# mutter_desktop.sh RUN_DIR [WIDTHxHEIGHT]
#
# A private GNOME-like desktop for tests: a session bus, PipeWire and
# WirePlumber, headless mutter with one virtual monitor, and the remote-desktop
# portal (xdg-desktop-portal with its GNOME backend), all with RUN_DIR as
# XDG_RUNTIME_DIR; Xwayland beside it, as a GNOME session has. Prints "ready"
# once every name is on the bus, then stays until its standard input closes
# (or it gets SIGTERM) and stops everything.
#
# Clients use: XDG_RUNTIME_DIR=RUN_DIR
#              DBUS_SESSION_BUS_ADDRESS=unix:path=RUN_DIR/bus
#              WAYLAND_DISPLAY=klk-wl
#              and the lines of RUN_DIR/environment (DISPLAY, XAUTHORITY)
set -u
run=${1:?usage: mutter_desktop.sh RUN_DIR [WIDTHxHEIGHT]}
size=${2:-1024x768}
desktop=GNOME
source "$(dirname "${BASH_SOURCE[0]}")/private_session.sh"

start_bus
start_pipewire
start mutter mutter --headless --wayland --wayland-display="$WAYLAND_DISPLAY" --virtual-monitor "$size"
wait_for org.gnome.Mutter.RemoteDesktop org.gnome.Mutter.ScreenCast
# mutter names its X display in its log ("Using public X11 display :1, ...")
# and keeps the key to it in the runtime folder.
x11_display=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$run/mutter.log" | head -n 1)
x11_key=$(ls "$run"/.mutter-Xwaylandauth.* 2>/dev/null | head -n 1)
if [ -n "$x11_display" ] && [ -n "$x11_key" ]; then
  printf 'DISPLAY=%s\nXAUTHORITY=%s\n' "$x11_display" "$x11_key" >"$run/environment"
fi
# The GNOME backend needs the Wayland display: started here, not by the bus.
start portal-gnome /usr/libexec/xdg-desktop-portal-gnome
wait_for org.freedesktop.impl.portal.desktop.gnome
start_portal gnome
await_wireplumber
serve_until_input_closes
