#!/usr/bin/env bash
# Installs a Klikomat package into a Debian system that has never built it,
# as a user would (apt-get install ./klikomat_*.deb), then checks that it works
# there: Klikomat --version, the menu entry opening the window with a program
# file (gtk-launch, on a virtual display), and the .klk file type.
#
#   scripts/try_package_in_chroot.sh [--fresh] build/package/klikomat_VERSION_amd64.deb
#
# The system is a minimal debootstrap of the host's release, made once (a few
# minutes) and kept under ${XDG_CACHE_HOME:-~/.cache}/klikomat/. On top of it a
# second kept layer holds what apt installs from the archive to satisfy the
# package's Depends line (and the checking tools); it is made again when that
# line changes or after a week. Each run installs the package with apt on a
# throw-away overlay of the two, so the kept layers stay as they were made.
# --fresh skips the dependency layer: apt then fetches and installs every
# dependency during the run. Downloaded packages are kept in the cache; runs
# sharing a cache take turns. Needs root and the Debian archive.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

. /etc/os-release
suite=$VERSION_CODENAME
system=$suite
cache=${XDG_CACHE_HOME:-$HOME/.cache}/klikomat/chroot-$suite-$(dpkg --print-architecture)
base=$cache/base
. "$here/chroot_common.sh"
if [ "$(id -u)" -eq 0 ]; then
  enter_mount_namespace KLIKOMAT_CHROOT_NAMESPACE "$@"
fi

fresh=0
if [ "${1:-}" = --fresh ]; then
  fresh=1
  shift
fi
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "Usage: $0 [--fresh] PACKAGE.deb" >&2
  exit 2
fi
deb=$(realpath "$1")
if [ "$(id -u)" -ne 0 ]; then
  echo "$0 needs root (debootstrap, mount and chroot)." >&2
  exit 1
fi
for tool in debootstrap Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$0 needs $tool." >&2; exit 1; }
done

mkdir -p "$cache/archives" "$cache/debootstrap"
# One run at a time per cache: runs share the kept downloads and apt's lock on them.
exec 9>"$cache/lock"
flock 9
app_id=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./usr/share/applications/\(.*\)\.desktop$|\1|p')
depends=$(dpkg-deb -f "$deb" Depends)
# The package has the program's version, which names its window.
version=$(dpkg-deb -f "$deb" Version)
# What the checks run: gtk-launch, xdg-mime and the helpers it calls.
tools=(libgtk-3-bin xdg-utils libglib2.0-bin shared-mime-info desktop-file-utils)

install_tools() {
  apt_in_root install --no-install-recommends "${tools[@]}"
}

# The packages apt installs to satisfy the Depends line, and the tools.
install_dependencies() {
  apt_in_root satisfy --no-install-recommends "$depends"
  install_tools
}

# The run's changes: half a gigabyte with --fresh.
make_work_dir 4g klikomat-chroot
cleanup() {
  kill ${klikomat_pid:-} ${VIRTUAL_DISPLAY_PIDS:-} 2>/dev/null || true
  for _ in $(seq 50); do
    [ -n "${klikomat_pid:-}" ] && kill -0 "$klikomat_pid" 2>/dev/null || break
    sleep 0.1
  done
  unmount_work
}
trap cleanup EXIT

[ -d "$base" ] || make_base
if [ $fresh = 1 ]; then
  mount_system "$work" "$base"
  step "Updating the package lists"
  apt_in_root update
else
  layer=$cache/layer-$(printf '%s\n' "$depends" "${tools[@]}" | sha256sum | cut -c1-16)
  if ! layer_is_fresh "$layer"; then
    step "Installing the package's dependencies from the archive into $layer"
    make_layer "$layer" install_dependencies
  fi
  mount_system "$work" "$layer/upper:$base"
fi
keep_downloads
# The virtual display the window opens on is the host's.
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"

step "apt-get install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
apt_in_root install "./tmp/$(basename "$deb")"
grep -E '^[0-9]+ upgraded, [0-9]+ newly installed' "$work/apt.log" | sed 's/^/        /' || true
if [ $fresh = 1 ]; then
  install_tools
fi

step "Klikomat --version"
printed=$(in_root Klikomat --version)
[ "$printed" = "Klikomat $version" ] || { echo "FAIL: Klikomat --version printed '$printed'" >&2; exit 1; }

# A program with a taught left click, as Klikomat saves one.
{
  printf '%s\r\r\n' 412 305 1 10 0
  for _ in $(seq 2 99); do printf '%s\r\r\n' 0 0 0 1 4; done
  printf '0\r\r\n'
} >"$root/tmp/clicks.klk"

step "xdg-mime query filetype and default"
xdg_mime() { in_root env XDG_DATA_DIRS=/usr/share XDG_CURRENT_DESKTOP=GNOME xdg-mime query "$@"; }
type=$(xdg_mime filetype /tmp/clicks.klk)
[ "$type" = "application/x-klikomat" ] || { echo "FAIL: clicks.klk is '$type'" >&2; exit 1; }
handler=$(xdg_mime default application/x-klikomat)
[ "$handler" = "$app_id.desktop" ] || { echo "FAIL: .klk files open with '$handler'" >&2; exit 1; }

step "gtk-launch $app_id /tmp/clicks.klk on a virtual display"
. "$here/virtual_display.sh"
start_virtual_display 1024x768x24
trap cleanup EXIT
in_root env DISPLAY="$DISPLAY" XDG_DATA_DIRS=/usr/share NO_AT_BRIDGE=1 gtk-launch "$app_id" /tmp/clicks.klk \
  >"$work/launch.log" 2>&1 || { cat "$work/launch.log" >&2; exit 1; }
window=$(timeout 20 xdotool search --sync --onlyvisible --name "^Klikomat ${version//./\\.}\$" | head -n1) || true
[ -n "$window" ] || { echo "FAIL: the desktop entry opened no window" >&2; cat "$work/launch.log" >&2; exit 1; }
klikomat_pid=$(xdotool getwindowpid "$window")
[ "$(readlink "/proc/$klikomat_pid/root")" = "$root" ] || { echo "FAIL: the window is not the chroot's" >&2; exit 1; }
command_line=$(tr '\0' ' ' <"/proc/$klikomat_pid/cmdline")
[ "$command_line" = "Klikomat /tmp/clicks.klk " ] || { echo "FAIL: launched as '$command_line'" >&2; exit 1; }

step "Passed: installed with apt, ran, opened from its menu entry with a .klk file, which is its type"
