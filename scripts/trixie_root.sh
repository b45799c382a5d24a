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
suite=trixie

usage() {
  sed -n '9,17p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

skip() {
  echo "Skipped: $*"
  exit 77
}

[ $# -ge 1 ] || usage
command=$1
shift
case $command in prepare | run) ;; *) usage ;; esac
[ "$(id -u)" -eq 0 ] || skip "making and entering the Debian 13 system needs root (debootstrap, mount and chroot)."
command -v debootstrap >/dev/null || skip "debootstrap is not installed (scripts/ensure_packages.sh installs it)."

# Mounts go to a private namespace of their own: they vanish with this
# script, however it ends, and never reach the host's /dev.
if [ -z "${KLIKOMAT_TRIXIE_NAMESPACE:-}" ]; then
  KLIKOMAT_TRIXIE_NAMESPACE=1 exec unshare --mount --propagation private "$0" "$command" "$@"
fi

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

cache=${XDG_CACHE_HOME:-$HOME/.cache}/klikomat/$suite-$(dpkg --print-architecture)
base=$cache/base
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

step() { printf '%4d s  %s\n' "$SECONDS" "$1" >&2; }
SECONDS=0

# The host's Debian archive, for this suite: the first source of the host's
# own release (debian-security for the security updates), from its apt
# sources.
host_source() {
  local wanted=$1 own
  own=$(. /etc/os-release && echo "$VERSION_CODENAME")
  local uri=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    uri=$(awk -v suite="$own$wanted" '
      /^URIs:/ { uri = $2 } /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite) found = 1 }
      /^$/ { if (found) exit; found = 0 } END { if (found) print uri }' \
      /etc/apt/sources.list.d/debian.sources)
  fi
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk -v suite="$own$wanted" '$1 == "deb" && $3 == suite { print $2; exit }' /etc/apt/sources.list)
  fi
  echo "$uri"
}

make_base() {
  local mirror security
  mirror=$(host_source "")
  security=$(host_source -security)
  # The system comes from the archive this machine already uses, or not at
  # all; no archive, no system: a skip, not a failure.
  [ -n "$mirror" ] || skip "this machine's apt sources name no Debian archive, so there is no Debian 13 system to test on."
  local probe
  probe=$(mktemp)
  if ! /usr/lib/apt/apt-helper -o Acquire::http::Timeout=30 download-file "$mirror/dists/$suite/Release" "$probe" \
    >/dev/null 2>&1; then
    rm -f "$probe"
    skip "the Debian archive ($mirror) does not answer, so there is no Debian 13 system to test on."
  fi
  rm -f "$probe"
  step "Making a minimal Debian 13 system in $base (once; about a minute)"
  rm -rf "$base.new"
  debootstrap --variant=minbase --cache-dir="$cache/debootstrap" "$suite" "$base.new" "$mirror" \
    >"$cache/debootstrap.log" 2>&1 || { tail -20 "$cache/debootstrap.log" >&2; exit 1; }
  {
    printf 'Types: deb\nURIs: %s\nSuites: %s %s-updates\nComponents: main\nSigned-By: %s\n' \
      "$mirror" "$suite" "$suite" /usr/share/keyrings/debian-archive-keyring.gpg
    [ -z "$security" ] ||
      printf '\nTypes: deb\nURIs: %s\nSuites: %s-security\nComponents: main\nSigned-By: %s\n' \
        "$security" "$suite" /usr/share/keyrings/debian-archive-keyring.gpg
  } >"$base.new/etc/apt/sources.list.d/debian.sources"
  : >"$base.new/etc/apt/sources.list"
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
  mount --rbind /sys "$root/sys"
  mount -t tmpfs tmpfs "$root/tmp"
  # Where X servers put their sockets, as a booted system has it (mutter
  # refuses to start Xwayland without it).
  mkdir -m 1777 "$root/tmp/.X11-unix"
  mount -t tmpfs tmpfs "$root/run"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
}

# Runs a command in the system at $root, with a clean environment.
in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}

# Runs apt-get in $root, showing its log only when it fails.
apt_in_root() {
  in_root apt-get -q -y -o DPkg::Lock::Timeout=600 "$@" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; exit 1; }
}

make_layer() {
  local layer=$1
  step "Installing the desktops and the package's dependencies into $layer (a few minutes)"
  rm -rf "$layer.new"
  mkdir -p "$layer.new"
  mount_system "$layer.new" "$base"
  mount --bind "$cache/archives" "$root/var/cache/apt/archives"
  apt_in_root update
  apt_in_root install --no-install-recommends "${desktops[@]}"
  umount -R "$root"
  rm -rf "$layer.new/root" "$layer.new/work"
  mv "$layer.new" "$layer"
}

work=$(mktemp -d /tmp/klikomat-trixie.XXXXXX)
mount -t tmpfs -o size=6g tmpfs "$work"
cleanup() {
  umount -R "$work" 2>/dev/null || umount -lR "$work"
  rmdir "$work"
}
trap cleanup EXIT

# The layers are made under the lock held alone; runs hold it shared.
exec 9>"$cache/lock"
layer=$cache/layer-$(printf '%s\n' "${desktops[@]}" | sha256sum | cut -c1-16)
flock -s 9
if [ ! -d "$base" ] || [ -z "$(find "$layer" -maxdepth 0 -mtime -7 2>/dev/null)" ]; then
  flock -u 9
  flock 9
  [ -d "$base" ] || make_base
  if [ -z "$(find "$layer" -maxdepth 0 -mtime -7 2>/dev/null)" ]; then
    # Layers of another list stay for a day, for runs of other trees using them.
    find "$cache" -maxdepth 1 -name 'layer-*' ! -name "${layer##*/}" -mtime +1 -exec rm -rf {} +
    rm -rf "$layer"
    make_layer "$layer"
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
# What the command started and left behind goes before the unmounting.
for pid in $(ls /proc | grep -E '^[0-9]+$'); do
  [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && kill -KILL "$pid" 2>/dev/null
done
exit $status
