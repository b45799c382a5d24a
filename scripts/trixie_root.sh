#!/usr/bin/env bash
# A Debian 13 (trixie) system with today's desktops, for tests: GNOME 48
# (mutter, gnome-shell, xdg-desktop-portal-gnome), KDE Plasma 6.3
# (kwin-wayland, xdg-desktop-portal-kde), xdg-desktop-portal with its
# permission store, PipeWire, WirePlumber and libei.
#
#   scripts/trixie_root.sh prepare [--deb PACKAGE.deb]
#       makes the kept layers (below) if they are missing or stale; prints
#       where they are
#   scripts/trixie_root.sh run [--deb PACKAGE.deb] [--bind DIR]... [--env NAME=VALUE]... [--] COMMAND...
#       runs COMMAND (as root, in the directory it was started from when
#       that is bound) in a throw-away copy of the system with its own mount
#       namespace, after apt-get install ./PACKAGE.deb there; each DIR (the
#       source and build trees, say) is bound at the same path inside, so
#       test programs built here run there as they are, and the desktop
#       scripts of tests/support/ start the desktops of trixie. The
#       environment inside is clean but for the --env settings. Exits with
#       COMMAND's status.
#
# Both exit with 77 (ctest's skip) and say why when they cannot run here:
# not root, or no Debian archive to make the system from. Anything else that
# fails is a failure (status 1).
#
# Kept under ${XDG_CACHE_HOME:-~/.cache}/klikomat/trixie-ARCH/: a minimal
# debootstrap (made once, about a minute), and above it a layer with the
# desktops and the libraries the package depends on, made again when that
# list changes or after a week (apt fetches anything else the package comes
# to need on each run, and says so). Downloaded packages are
# kept there too. Runs share the kept layers and go on side by side; making a
# layer waits for the runs and they for it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
suite=trixie
system="Debian 13"

usage() {
  sed -n '7,17p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

[ $# -ge 1 ] || usage
command=$1
shift
case $command in prepare | run) ;; *) usage ;; esac
cache=${XDG_CACHE_HOME:-$HOME/.cache}/klikomat/$suite-$(dpkg --print-architecture)
base=$cache/base
. "$here/chroot_common.sh"
[ "$(id -u)" -eq 0 ] || skip "making and entering the Debian 13 system needs root (debootstrap, mount and chroot)."
command -v debootstrap >/dev/null || skip "debootstrap is not installed (scripts/ensure_packages.sh installs it)."
enter_mount_namespace KLIKOMAT_TRIXIE_NAMESPACE "$command" "$@"

deb=""
binds=()
settings=()
while [ $# -gt 0 ]; do
  case $1 in
  --deb) deb=$(realpath "${2:?--deb needs a file}") && shift 2 ;;
  --bind) binds+=("$(realpath "${2:?--bind needs a folder}")") && shift 2 ;;
  --env) settings+=("${2:?--env needs NAME=VALUE}") && shift 2 ;;
  --) shift && break ;;
  -*) usage ;;
  *) break ;;
  esac
done
[ -z "$deb" ] || [ -f "$deb" ] || { echo "$0: no package $deb" >&2; exit 1; }
[ "$command" = prepare ] || [ $# -gt 0 ] || usage

mkdir -p "$cache/archives/partial" "$cache/debootstrap"

# The desktops, what their test scripts call (gdbus, pw-cli, setpriv), the
# fonts their dialogs are laid out in, the libraries the test programs built
# here load, and a way to take a picture of a screen cast (gst-launch-1.0).
# gnome-control-center holds GNOME's global shortcuts provider.
# xdg-desktop-portal brings the permission store.
desktops=(
  dbus-daemon libglib2.0-bin util-linux procps fonts-dejavu-core
  pipewire pipewire-bin wireplumber libpipewire-0.3-0t64 libei1 libeis1
  gstreamer1.0-pipewire gstreamer1.0-tools
  xdg-desktop-portal
  mutter gnome-shell xdg-desktop-portal-gnome gnome-control-center xwayland
  kwin-wayland qt6-wayland xdg-desktop-portal-kde
  libwayland-client0 libwayland-cursor0 libgtk-3-0t64 libwxgtk3.2-1t64 libx11-6 libxi6 libxtst6 xdg-utils
)

install_desktops() {
  apt_in_root install --no-install-recommends "${desktops[@]}"
}

make_work_dir 6g klikomat-trixie
trap unmount_work EXIT

# The layers are made under the lock held alone; runs hold it shared.
exec 9>"$cache/lock"
layer=$cache/layer-$(printf '%s\n' "${desktops[@]}" | sha256sum | cut -c1-16)
flock -s 9
if [ ! -d "$base" ] || ! layer_is_fresh "$layer"; then
  flock -u 9
  flock 9
  [ -d "$base" ] || make_base
  if ! layer_is_fresh "$layer"; then
    step "Installing the desktops and the package's dependencies into $layer (a few minutes)"
    make_layer "$layer" install_desktops
  fi
  flock -u 9
  flock -s 9
fi

if [ "$command" = prepare ]; then
  step "Ready: $base, with $layer above it"
  exit 0
fi

mount_system "$work" "$layer/upper:$base"
for dir in "${binds[@]}"; do
  mkdir -p "$root$dir"
  mount --bind "$dir" "$root$dir"
done
if [ -n "$deb" ]; then
  cp "$deb" "$root/tmp/"
  apt_in_root install "./tmp/$(basename "$deb")"
  # More than the package itself: the layer lacks what apt fetched.
  grep -E '^[0-9]+ upgraded, [0-9]+ newly installed' "$work/apt.log" | grep -v ' 1 newly installed' >&2 || true
fi
step "Running ${*} in the Debian 13 system"
cwd=/
[ -d "$root$PWD" ] && [ "$(stat -c %d:%i "$PWD")" = "$(stat -c %d:%i "$root$PWD" 2>/dev/null)" ] && cwd=$PWD
status=0
chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "${settings[@]}" \
  /bin/sh -c 'cd "$1" && shift && exec "$@"' sh "$cwd" "$@" || status=$?
kill_processes_in_root
exit $status
