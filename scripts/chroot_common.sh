# The kept Debian systems of trixie_root.sh and try_package_in_chroot.sh:
# a minimal debootstrap made from the host's own archive, layers of installed
# packages above it, and throw-away overlays of them in a tmpfs.
#
# Sourced after the caller has set:
#   suite   the Debian release to make (trixie, or the host's own)
#   system  how messages name it ("Debian 13", "bookworm")
#   cache   the folder that keeps the base, the layers and the downloads
#   base    "$cache/base"
# mount_system sets root; make_work_dir sets work, where apt's log goes.

step() { printf '%4d s  %s\n' "$SECONDS" "$1" >&2; }
SECONDS=0

skip() {
  echo "Skipped: $*"
  exit 77
}

# Runs the calling script again in a mount namespace of its own, with NAME
# set, unless NAME is set already: its mounts then vanish with it, however it
# ends, and never reach the host's /dev.
enter_mount_namespace() {
  local name=$1
  shift
  [ -z "${!name:-}" ] || return 0
  export "$name=1"
  exec unshare --mount --propagation private "$0" "$@"
}

# The host's Debian archive for its own release with the given suffix (""
# for the release, -security for debian-security): the first source naming
# it in the host's apt sources, or nothing.
host_source() {
  local wanted=$1 own uri=""
  own=$(. /etc/os-release && echo "$VERSION_CODENAME")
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

# Makes $base: a minbase debootstrap of $suite from the host's archive, whose
# apt sources are that archive's $suite, $suite-updates and (when the host
# has one) $suite-security. Skips when the host names no archive or it does
# not answer: no archive, no system.
make_base() {
  local mirror security probe
  mirror=$(host_source "")
  security=$(host_source -security)
  [ -n "$mirror" ] || skip "this machine's apt sources name no Debian archive, so there is no $system system to test on."
  probe=$(mktemp)
  if ! /usr/lib/apt/apt-helper -o Acquire::http::Timeout=30 download-file "$mirror/dists/$suite/Release" "$probe" \
    >/dev/null 2>&1; then
    rm -f "$probe"
    skip "the Debian archive ($mirror) does not answer, so there is no $system system to test on."
  fi
  rm -f "$probe"
  step "Making a minimal $system system in $base (once; a minute or more)"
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

# What apt downloads in $root is kept in the cache.
keep_downloads() {
  mount --bind "$cache/archives" "$root/var/cache/apt/archives"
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
  in_root apt-get -q -y -o DPkg::Lock::Timeout=600 "$@" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; exit 1; }
}

# Whether the layer was made less than a week ago.
layer_is_fresh() {
  [ -n "$(find "$1" -maxdepth 0 -mtime -7 2>/dev/null)" ]
}

# Makes the layer anew above $base: FILL (a function) installs into $root
# what the layer holds, after apt-get update; the downloads stay in the cache.
# Layers of another list stay for a day, for runs of other trees using them.
make_layer() {
  local layer=$1 fill=$2
  find "$cache" -maxdepth 1 -name 'layer-*' ! -name "${layer##*/}" -mtime +1 -exec rm -rf {} +
  rm -rf "$layer" "$layer.new"
  mkdir -p "$layer.new"
  mount_system "$layer.new" "$base"
  keep_downloads
  apt_in_root update
  "$fill"
  unmount_system
  rm -rf "$layer.new/root" "$layer.new/work"
  mv "$layer.new" "$layer"
}

# A tmpfs of the given size at $work for a run's changes: they stay in memory
# and are gone at once. unmount_work ends it.
make_work_dir() {
  local size=$1 name=$2
  work=$(mktemp -d "/tmp/$name.XXXXXX")
  mount -t tmpfs -o "size=$size" tmpfs "$work"
}

unmount_work() {
  umount -R "$work" 2>/dev/null || umount -lR "$work"
  rmdir "$work"
}

# Ends what a command run in $root started and left behind, before the
# unmounting.
kill_processes_in_root() {
  local pid
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && kill -KILL "$pid" 2>/dev/null
  done
  return 0
}
