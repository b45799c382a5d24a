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

# Mounts go to a private namespace of their own: they vanish with this
# script, however it ends, and never reach the host's /dev.
if [ -z "${KLIKOMAT_CHROOT_NAMESPACE:-}" ] && [ "$(id -u)" -eq 0 ]; then
  KLIKOMAT_CHROOT_NAMESPACE=1 exec unshare --mount --propagation private "$0" "$@"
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

. /etc/os-release
suite=$VERSION_CODENAME
cache=${XDG_CACHE_HOME:-$HOME/.cache}/klikomat/chroot-$suite-$(dpkg --print-architecture)
base=$cache/base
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

step() { printf '%4d s  %s\n' "$SECONDS" "$1"; }
SECONDS=0

# The host's Debian archive: the first deb entry for its release.
host_mirror() {
  local mirror=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    mirror=$(awk -v suite="$suite" '
      /^URIs:/ { uri = $2 } /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite) found = 1 }
      /^$/ { if (found) exit; found = 0 } END { if (found) print uri }' \
      /etc/apt/sources.list.d/debian.sources)
  fi
  if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
    mirror=$(awk -v suite="$suite" '$1 == "deb" && $3 == suite { print $2; exit }' /etc/apt/sources.list)
  fi
  echo "$mirror"
}

make_base() {
  local mirror
  mirror=$(host_mirror)
  # The system comes from the archive this machine already uses, or not at all.
  if [ -z "$mirror" ]; then
    echo "Skipped: no Debian archive for $suite in this machine's apt sources." >&2
    exit 77
  fi
  step "Making a minimal $suite system in $base (once; it takes a few minutes)"
  rm -rf "$base.new"
  debootstrap --variant=minbase --cache-dir="$cache/debootstrap" "$suite" "$base.new" "$mirror" \
    >"$cache/debootstrap.log" 2>&1 || { tail -20 "$cache/debootstrap.log" >&2; exit 1; }
  # The host's Debian sources (updates and security included), nothing else.
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    cp /etc/apt/sources.list.d/debian.sources "$base.new/etc/apt/sources.list.d/"
    : >"$base.new/etc/apt/sources.list"
  fi
  # A throw-away system needs no fsync after every file.
  echo force-unsafe-io >"$base.new/etc/dpkg/dpkg.cfg.d/unsafe-io"
  echo 'Acquire::Languages "none";' >"$base.new/etc/apt/apt.conf.d/90languages"
  mv "$base.new" "$base"
}

# Mounts an overlay of the given lower layers (colon-separated, top first)
# at $1/root, with $1/upper taking the changes, and what programs inside need.
mount_system() {
  local dir=$1 lower=$2
  root=$dir/root
  mkdir -p "$dir/upper" "$dir/work" "$root"
  mount -t overlay overlay -o "lowerdir=$lower,upperdir=$dir/upper,workdir=$dir/work" "$root"
  mount -t proc proc "$root/proc"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs tmpfs "$root/tmp"
  mkdir -p "$root/tmp/.X11-unix"
  mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
  mount --bind "$cache/archives" "$root/var/cache/apt/archives"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
}

unmount_system() {
  umount -R "$root"
}

# Runs a command in the system at $root, with a clean environment.
in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}

# Runs apt-get in $root, showing its log only when it fails.
apt_in_root() {
  in_root apt-get -q -y "$@" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; exit 1; }
}

# The packages apt installs to satisfy the Depends line, and the tools.
make_layer() {
  local layer=$1
  step "Installing the package's dependencies from the archive into $layer"
  rm -rf "$layer.new"
  mkdir -p "$layer.new"
  mount_system "$layer.new" "$base"
  apt_in_root update
  apt_in_root satisfy --no-install-recommends "$depends"
  apt_in_root install --no-install-recommends "${tools[@]}"
  unmount_system
  rm -rf "$layer.new/root" "$layer.new/work"
  mv "$layer.new" "$layer"
}

# The run's changes stay in memory: half a gigabyte with --fresh, gone at once.
work=$(mktemp -d /tmp/klikomat-chroot.XXXXXX)
mount -t tmpfs -o size=4g tmpfs "$work"
cleanup() {
  kill ${klikomat_pid:-} ${VIRTUAL_DISPLAY_PIDS:-} 2>/dev/null || true
  for _ in $(seq 50); do
    [ -n "${klikomat_pid:-}" ] && kill -0 "$klikomat_pid" 2>/dev/null || break
    sleep 0.1
  done
  umount -R "$work" 2>/dev/null || umount -lR "$work"
  rmdir "$work"
}
trap cleanup EXIT

[ -d "$base" ] || make_base
if [ $fresh = 1 ]; then
  mount_system "$work" "$base"
  step "Updating the package lists"
  apt_in_root update
else
  layer=$cache/layer-$(printf '%s\n' "$depends" "${tools[@]}" | sha256sum | cut -c1-16)
  if [ -z "$(find "$layer" -maxdepth 0 -mtime -7 2>/dev/null)" ]; then
    rm -rf "$cache"/layer-*
    make_layer "$layer"
  fi
  mount_system "$work" "$layer/upper:$base"
fi

step "apt-get install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
apt_in_root install "./tmp/$(basename "$deb")"
grep -E '^[0-9]+ upgraded, [0-9]+ newly installed' "$work/apt.log" | sed 's/^/        /' || true
if [ $fresh = 1 ]; then
  apt_in_root install --no-install-recommends "${tools[@]}"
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
