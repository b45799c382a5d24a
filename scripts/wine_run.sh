#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's own Wine prefix, created
# on first use under the user's cache; the tests' emulator.
#   KLIKOMAT_WINE_DESKTOP=WIDTHxHEIGHT  runs it on a private Xvfb of that size
#     (started by the tests' launcher, KLIKOMAT_TEST_DESKTOP: test_desktop),
#     in a second prefix whose programs share one virtual desktop window, so
#     that stacking and focus are Wine's own and need no window manager; the
#     prefix's programs are stopped afterwards (runs take turns: one display
#     at a time);
#   KLIKOMAT_WINE_CONSOLE=1  with a console (a pseudo-terminal), so that
#     Ctrl-C events can be sent.
# "wine_run.sh --prepare" only creates the prefixes (the plain one and one for
# each desktop size the tests use), so that no test pays for it inside its
# time limit.
set -euo pipefail

cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/klikomat"
export WINEDEBUG="${WINEDEBUG:--all}"
wine_version=$(wine --version | tr -c "A-Za-z0-9.\n" "_")
base="$cache_root/wineprefix-${wine_version// /_}"
# No Mono or Gecko: nothing here needs them, and Wine would offer to download them.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# Wine mirrors Start menu entries and file types (the installer's tests make
# them) into the Linux desktop's menus: here into folders of the cache's own.
# (Disabling its menu builder instead leaves the builder hanging, holding the
# test's output open.)
export XDG_DATA_HOME="$cache_root/wine-menus/data" XDG_CONFIG_HOME="$cache_root/wine-menus/config"
export WINEARCH=win64

mkdir -p "$cache_root"
make_prefix() {
  local prefix=$1 desktop=${2:-}
  [ -f "$prefix/.ready" ] && return 0
  rm -rf "$prefix"
  if [ -z "$desktop" ]; then
    WINEPREFIX="$prefix" DISPLAY= wine wineboot --init >/dev/null 2>&1
  else
    make_prefix "$base"
    cp -a "$base" "$prefix"
    rm -f "$prefix/.ready"
    WINEPREFIX="$prefix" DISPLAY= wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    WINEPREFIX="$prefix" DISPLAY= wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$desktop" /f >/dev/null 2>&1
  fi
  WINEPREFIX="$prefix" wineserver -w
  touch "$prefix/.ready"
}

if [ "${1:-}" = --prepare ]; then
  (
    flock 9
    make_prefix "$base"
    for size in 1024x768 1280x800 1366x768; do
      make_prefix "$base-desktop-$size" "$size"
    done
  ) 9>"$cache_root/wineprefix.lock"
  exit 0
fi

if [ -n "${KLIKOMAT_WINE_DESKTOP:-}" ]; then
  prefix="$base-desktop-$KLIKOMAT_WINE_DESKTOP"
else
  prefix="$base"
fi
# Parallel tests share the prefix; only one of them creates it.
(
  flock 9
  make_prefix "$prefix" "${KLIKOMAT_WINE_DESKTOP:-}"
) 9>"$cache_root/wineprefix.lock"

if [ -n "${KLIKOMAT_WINE_DESKTOP:-}" ] && [ "${KLIKOMAT_WINE_ON_DESKTOP:-}" != 1 ]; then
  # One run at a time in the desktop prefix, across every clone on the
  # machine; the display is the tests' launcher's (test_desktop, built by the
  # Windows build for this machine), which runs this script again on it and
  # tears the server down after. Before WINEPREFIX is set: a run's end kills
  # whatever has it, and this one waiting, the launcher and its server must
  # survive that.
  : "${KLIKOMAT_TEST_DESKTOP:?KLIKOMAT_WINE_DESKTOP needs the launcher test_desktop in KLIKOMAT_TEST_DESKTOP}"
  exec 8>"$prefix.lock"
  flock 8
  KLIKOMAT_WINE_ON_DESKTOP=1 exec "$KLIKOMAT_TEST_DESKTOP" xvfb "$KLIKOMAT_WINE_DESKTOP" -- "$0" "$@"
fi

export WINEPREFIX="$prefix"

command=(wine "$@")
if [ "${KLIKOMAT_WINE_CONSOLE:-}" = 1 ]; then
  # The terminal gives Wine a console; the program's output goes to a file
  # and comes back unmangled by the terminal afterwards.
  output=$(mktemp)
  trap 'rm -f "$output"' EXIT
  printf -v quoted '%q ' "${command[@]}"
  status=0
  script -qec "$quoted >$(printf '%q' "$output") 2>&1" /dev/null >/dev/null </dev/null || status=$?
  cat "$output"
  exit "$status"
fi

if [ -z "${KLIKOMAT_WINE_DESKTOP:-}" ]; then
  # Wine's own processes (services, explorer) start with the first program
  # of the prefix, inherit its output and stay while other programs run: on
  # the caller's pipe they would hold a test's output open long after the
  # test has ended. Files instead, shown afterwards.
  output=$(mktemp)
  errors=$(mktemp)
  trap 'rm -f "$output" "$errors"' EXIT
  status=0
  "${command[@]}" >"$output" 2>"$errors" || status=$?
  cat "$output"
  cat "$errors" >&2
  exit "$status"
fi

output=$(mktemp)
errors=$(mktemp)
stop() {
  wineserver -k 2>/dev/null || true
  # A process of the prefix that was starting as the server went (Wine's menu
  # builder, after an installer changed a file type) is left waiting for a
  # server that is gone: ended too, while this run holds the prefix.
  local entry
  for entry in /proc/[0-9]*; do
    [ "${entry#/proc/}" = "$$" ] && continue
    if grep -qazxF "WINEPREFIX=$prefix" "$entry/environ" 2>/dev/null; then
      kill -9 "${entry#/proc/}" 2>/dev/null || true
    fi
  done
  cat "$output"
  cat "$errors" >&2
  rm -f "$output" "$errors"
}
trap stop EXIT
# Programs left from an earlier run would still be on another display.
wineserver -k 2>/dev/null || true
# Through files, as above: nothing left behind holds the caller's pipes.
status=0
"${command[@]}" >"$output" 2>"$errors" || status=$?
exit "$status"
