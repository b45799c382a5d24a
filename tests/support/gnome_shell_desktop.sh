#!/usr/bin/env bash
# gnome_shell_desktop.sh RUN_DIR [WIDTHxHEIGHT]
#
# As mutter_desktop.sh, with headless gnome-shell in mutter's place: GNOME's
# global shortcuts need the shell, which grabs the keys, and the shortcuts
# provider of gnome-control-center, which asks the user to add them. The
# shell reads the user's account and session from a system bus: it gets one
# of its own, on which nothing answers (it goes on without). The overview it
# opens at start is closed before "ready", as a user's first click would.
#
# Clients use what mutter_desktop.sh's do. Global shortcuts are taken only
# from a program whose desktop entry the portal finds by the app id it
# registers: Klikomat's package installs its own.
set -u
run=${1:?usage: gnome_shell_desktop.sh RUN_DIR [WIDTHxHEIGHT]}
size=${2:-1024x768}
desktop=GNOME
source "$(dirname "${BASH_SOURCE[0]}")/private_session.sh"

start_bus org.gnome.Settings.GlobalShortcutsProvider
sed -e 's|<type>session</type>|<type>system</type>|' -e "s|unix:path=$run/bus<|unix:path=$run/system_bus<|" \
  -e 's|<servicedir>.*</servicedir>||' "$run/bus.conf" >"$run/system_bus.conf"
start system-bus dbus-daemon --nofork --nopidfile --config-file="$run/system_bus.conf"
for _ in $(seq 500); do [ -S "$run/system_bus" ] && break; sleep 0.01; done
start_pipewire
DBUS_SYSTEM_BUS_ADDRESS=unix:path=$run/system_bus \
  start shell gnome-shell --headless --wayland --no-x11 --wayland-display="$WAYLAND_DISPLAY" --virtual-monitor "$size"
wait_for org.gnome.Shell org.gnome.Mutter.RemoteDesktop org.gnome.Mutter.ScreenCast
start portal-gnome /usr/libexec/xdg-desktop-portal-gnome
wait_for org.freedesktop.impl.portal.desktop.gnome
start_portal gnome
await_wireplumber

overview() {
  gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method "org.freedesktop.DBus.Properties.$1" org.gnome.Shell OverviewActive "${@:2}" 2>/dev/null
}
# The overview opens once the shell's start-up is done: wait for it, close it.
for _ in $(seq 250); do overview Get | grep -q true && break; sleep 0.02; done
for _ in $(seq 250); do
  overview Set '<false>' >/dev/null
  overview Get | grep -q false && break
  sleep 0.02
done
serve_until_input_closes
