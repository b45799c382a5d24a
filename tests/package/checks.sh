#!/usr/bin/env bash
# Checks of the installed files and of the Debian package, one per ctest test:
#
#   checks.sh CHECK BUILD_DIR WORK_DIR
#
# install     installs into WORK_DIR/tree (DESTDIR, prefix /usr) and finds every
#             file in its place, and nothing else
# desktop     the desktop entry passes desktop-file-validate; its icon exists
# appstream   appstreamcli validate-tree on the installed tree
# manual      the manual page formats without a warning and has every option
#             that Klikomat --help lists
# file-type   *.klk files are application/x-klikomat to xdg-mime, opened by the
#             desktop entry; the same bytes under another name are plain text
# help-page   F1 in the installed window opens the installed help page
# deb         cpack -G DEB into WORK_DIR/deb; the package holds the same files
# lintian     lintian finds nothing but the tags of lintian_allowed.txt
# chroot      the package installs and runs on a system that never built it
#
# install and deb make what the others check (ctest fixtures order them).
set -euo pipefail
check=$1
build=$(realpath "$2")
work=$3
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
app_id=io.github.klikomat.Klikomat
module_dir=$(sed -n 's/^KLIKOMAT_MODULE_DIR:INTERNAL=//p' "$build/CMakeCache.txt")
tree=$work/tree
share=$tree/usr/share

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

expected_files() {
  grep -v -e '^#' -e '^$' "$here/installed_files.txt" | sed -e "s/@APP_ID@/$app_id/g" -e "s|@MODULE_DIR@|$module_dir|g" | sort
}

the_deb() {
  local debs=("$work"/deb/klikomat_*.deb)
  [ -f "${debs[0]}" ] || fail "no package in $work/deb"
  echo "${debs[0]}"
}

case $check in
install)
  rm -rf "$tree"
  DESTDIR=$tree cmake --install "$build" --prefix /usr >/dev/null
  actual=$(cd "$tree" && find . -type f -printf '%P\n' | sort)
  if [ "$actual" != "$(expected_files)" ]; then
    diff <(expected_files) <(echo "$actual") | sed 's/^</missing:/; s/^>/unexpected:/' | grep : >&2
    fail "the installed files differ from installed_files.txt"
  fi
  [ -z "$(cd "$tree" && find . -type l)" ] || fail "links installed"
  [ "$(stat -c %a "$tree/usr/bin/Klikomat")" = 755 ] || fail "usr/bin/Klikomat is not mode 755"
  [ -z "$(find "$share" -type f ! -perm 644)" ] || fail "data files not mode 644: $(find "$share" -type f ! -perm 644)"
  [ "$("$tree/usr/bin/Klikomat" --version)" = "Klikomat 1.0" ] || fail "the installed Klikomat --version"
  for png in "$share"/icons/hicolor/*x*/apps/*.png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    [ "$(identify -format '%wx%h' "$png")" = "$size" ] || fail "$png is not $size"
  done
  gzip -t "$share/man/man1/Klikomat.1.gz" "$share/doc/klikomat/changelog.gz"
  cmp -s "$share/klikomat/Klikomat.html" "$source_dir/res/Klikomat.html" || fail "the help page differs"
  ;;

desktop)
  entry=$share/applications/$app_id.desktop
  output=$(desktop-file-validate "$entry" 2>&1) || true
  [ -z "$output" ] || fail "desktop-file-validate: $output"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no icon named $icon in the theme"
  ;;

appstream)
  # --strict fails on everything but pedantic hints; validate-tree also checks
  # that the launchable names an installed desktop entry.
  appstreamcli validate-tree --no-net --strict "$tree"
  ;;

manual)
  page=$share/man/man1/Klikomat.1.gz
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings: $warnings"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | col -b)
  for section in NAME SYNOPSIS DESCRIPTION "THE WINDOW" OPTIONS "EXIT STATUS" FILES; do
    grep -q "^$section\$" <<<"$text" || fail "the manual page has no $section section"
  done
  options=$("$tree/usr/bin/Klikomat" --help | grep -o -e '--[a-z][a-z-]*' | sort -u)
  [ -n "$options" ] || fail "Klikomat --help lists no options"
  for option in $options; do
    grep -q -E -e "^ {7}$option( |,|\$)" <<<"$text" || fail "the manual page does not describe $option"
  done
  ;;

file-type)
  # The file type and the desktop entry as a desktop finds them once the
  # package's triggers have rebuilt the caches.
  data=$work/data
  rm -rf "$data" "$work/home"
  mkdir -p "$data" "$work/home"
  cp -r "$share/mime" "$share/applications" "$data/"
  update-mime-database "$data/mime"
  update-desktop-database "$data/applications"
  {
    printf '%s\r\r\n' 412 305 1 10 0
    for _ in $(seq 2 99); do printf '%s\r\r\n' 0 0 0 1 4; done
    printf '0\r\r\n'
  } >"$work/clicks.klk"
  cp "$work/clicks.klk" "$work/clicks.txt"
  xdg() {
    env XDG_DATA_HOME="$work/home" XDG_CONFIG_HOME="$work/home" XDG_DATA_DIRS="$data:/usr/share" \
      XDG_CURRENT_DESKTOP=GNOME xdg-mime query "$@"
  }
  [ "$(xdg filetype "$work/clicks.klk")" = application/x-klikomat ] || fail "clicks.klk is $(xdg filetype "$work/clicks.klk")"
  [ "$(xdg filetype "$work/clicks.txt")" = text/plain ] || fail "clicks.txt is $(xdg filetype "$work/clicks.txt")"
  [ "$(xdg default application/x-klikomat)" = "$app_id.desktop" ] || fail "no desktop entry opens .klk files"
  ;;

help-page)
  # xdg-open stands in for the browser and notes what it was asked to open.
  mkdir -p "$work/bin"
  rm -f "$work/opened"
  printf '#!/bin/sh\necho "$1" >"%s"\n' "$work/opened" >"$work/bin/xdg-open"
  chmod +x "$work/bin/xdg-open"
  # On the display of the tests' launcher (tests/package/CMakeLists.txt).
  [ -n "${DISPLAY:-}" ] || fail "help-page runs on the display of test_desktop"
  PATH=$work/bin:$PATH NO_AT_BRIDGE=1 "$tree/usr/bin/Klikomat" >/dev/null 2>&1 &
  klikomat=$!
  trap 'kill $klikomat 2>/dev/null' EXIT
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Klikomat 1\.0$' | head -n1) || true
  [ -n "$window" ] || fail "the installed Klikomat opened no window"
  xdotool windowactivate --sync "$window" key F1
  for _ in $(seq 100); do
    [ -s "$work/opened" ] && break
    sleep 0.1
  done
  [ "$(cat "$work/opened" 2>/dev/null)" = "$share/klikomat/Klikomat.html" ] ||
    fail "F1 opened '$(cat "$work/opened" 2>/dev/null)'"
  ;;

deb)
  rm -rf "$work/deb"
  cpack -G DEB -B "$work/deb" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack"; }
  deb=$(the_deb)
  packaged=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort)
  if [ "$packaged" != "$(expected_files)" ]; then
    diff <(expected_files) <(echo "$packaged") >&2 || true
    fail "the package's files differ from installed_files.txt"
  fi
  # dpkg-shlibdeps found the libraries the executable links.
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libc6 libwxgtk3.2 libgtk-3-0 libx11-6 libxtst6; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
  done
  # Loaded only on the portal's desktops, so dpkg-shlibdeps cannot see it.
  recommends=$(dpkg-deb -f "$deb" Recommends)
  grep -q libpipewire-0.3-0 <<<"$recommends" || fail "Recommends lacks libpipewire-0.3-0: $recommends"
  ;;

lintian)
  deb=$(the_deb)
  report=$(lintian --display-level '>=pedantic' --display-experimental "$deb" 2>/dev/null) || true
  echo "$report"
  allowed=$(grep -v -e '^#' -e '^$' "$here/lintian_allowed.txt")
  while read -r severity _ tag _; do
    case $severity in
    E: | W:) fail "lintian $severity $tag" ;;
    *) grep -qx -- "$tag" <<<"$allowed" || fail "lintian $severity $tag is not in lintian_allowed.txt" ;;
    esac
  done < <(grep -E '^[EWIPX]: ' <<<"$report")
  ;;

chroot)
  if [ "$(id -u)" -ne 0 ]; then
    echo "Skipped: making and entering a chroot needs root."
    exit 77
  fi
  "$source_dir/scripts/try_package_in_chroot.sh" "$(the_deb)"
  ;;

*)
  fail "unknown check $check"
  ;;
esac
