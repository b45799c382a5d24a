#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# skipping apt entirely when they are all present.
set -euo pipefail

packages=(
  g++ cmake make pkg-config ccache
  libgtest-dev
  libx11-dev libxtst-dev libxi-dev
  libwxgtk3.2-dev libgtk-3-dev
  xvfb xauth x11-utils openbox xdotool imagemagick xdg-utils
  librsvg2-bin
  desktop-file-utils appstream man-db bsdextrautils shared-mime-info libglib2.0-bin
  dpkg-dev lintian debootstrap
  libwayland-dev wayland-protocols sway weston grim
  clang libclang-rt-14-dev
  # The remote-desktop portal backend (GDBus, PipeWire), and the headless
  # mutter desktop its tests run on; the portal's dialog is laid out in the
  # DejaVu fonts the tests click it by.
  libglib2.0-dev libpipewire-0.3-dev
  mutter pipewire pipewire-bin wireplumber xdg-desktop-portal xdg-desktop-portal-gnome dbus-daemon util-linux
  fonts-dejavu-core
  # Xwayland beside mutter, as a GNOME session has it; the tests read mutter's
  # screen through GStreamer and sway's through grim.
  xwayland gstreamer1.0-pipewire gstreamer1.0-tools gstreamer1.0-plugins-base
  # The headless KDE Plasma desktop of the KDE tests: kwin_wayland, Qt's
  # Wayland platform for the KDE portal backend, and that backend.
  kwin-wayland qtwayland5 xdg-desktop-portal-kde
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages need root: run as root, or apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get -o DPkg::Lock::Timeout=600 update -q
apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
