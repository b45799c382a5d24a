#!/usr/bin/env bash
# mutter_desktop.sh RUN_DIR [WIDTHxHEIGHT]
#
# A private GNOME-like desktop for tests: a session bus, PipeWire and
# WirePlumber, headless mutter with one virtual monitor, and the remote-desktop
# portal (xdg-desktop-portal with its GNOME backend), all with RUN_DIR as
# XDG_RUNTIME_DIR. Prints "ready" once every name is on the bus, then stays
# until its standard input closes (or it gets SIGTERM) and stops everything.
#
# Clients use: XDG_RUNTIME_DIR=RUN_DIR
#              DBUS_SESSION_BUS_ADDRESS=unix:path=RUN_DIR/bus
#              WAYLAND_DISPLAY=klk-wl
set -u
run=${1:?usage: mutter_desktop.sh RUN_DIR [WIDTHxHEIGHT]}
size=${2:-1024x768}
desktop=GNOME
source "$(dirname "${BASH_SOURCE[0]}")/private_session.sh"

start_bus
start_pipewire
start mutter mutter --headless --wayland --no-x11 --wayland-display="$WAYLAND_DISPLAY" --virtual-monitor "$size"
wait_for org.gnome.Mutter.RemoteDesktop org.gnome.Mutter.ScreenCast
# The GNOME backend needs the Wayland display: started here, not by the bus.
start portal-gnome /usr/libexec/xdg-desktop-portal-gnome
wait_for org.freedesktop.impl.portal.desktop.gnome
start_portal gnome
await_wireplumber
serve_until_input_closes
