#!/usr/bin/env bash
# The command-line modes beside /bin/true and xdotool, in the same run:
#   - wall time of --version, --help, --dump and --dry-run (median of ROUNDS
#     runs, all commands taking turns; bench/launch_timer.cpp), with the
#     libraries each loads;
#   - peak resident memory of --play (2 clicks at wait 1 on a private Xvfb)
#     beside xdotool click;
#   - --dump run once per file over FILES program files (xargs), in files
#     per second, beside /bin/true run the same way.
# Prints figures only. Usage: bench/startup.sh [BUILD_DIR] [ROUNDS] [FILES]
# With REFERENCE=/path/to/another/Klikomat, that build is measured as well.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-300}
files=${3:-10000}
klikomat=$(realpath "$build/Klikomat")
timer=$build/bench/launch_timer
if [ ! -x "$klikomat" ] || [ ! -x "$timer" ]; then
  cmake --build "$build" -j2 --target Klikomat launch_timer >/dev/null
fi
true_bin=$(type -P true)
command -v xdotool >/dev/null || { echo "xdotool is missing (Debian package xdotool)" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT

# Event 1: left click at 512, 384, enabled, wait 1; every other event disabled.
program=$work/one_click.klk
{
  printf '512\r\r\n384\r\r\n1\r\r\n1\r\r\n0\r\r\n'
  for _ in $(seq 2 99); do printf '0\r\r\n0\r\r\n0\r\r\n1\r\r\n4\r\r\n'; done
  printf '0\r\r\n'
} >"$program"

# Libraries the dynamic loader loads for a command, those loaded later included.
libraries() { LD_DEBUG=files "$@" 2>&1 >/dev/null | grep -c 'generating link map' || true; }

echo "Conditions: $(nproc) CPUs ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')), Linux $(uname -r)," \
  "load average $(cut -d' ' -f1-3 /proc/loadavg), build '$build', $rounds rounds"

names=(/bin/true "xdotool --version" "Klikomat --version" "Klikomat --help" "Klikomat --dump"
       "Klikomat --dry-run (20 ticks)")
commands=("$true_bin" "xdotool --version" "$klikomat --version" "$klikomat --help" "$klikomat --dump $program"
          "$klikomat --dry-run $program")
if [ -n "${REFERENCE:-}" ]; then
  names+=("reference --version" "reference --dump")
  commands+=("$REFERENCE --version" "$REFERENCE --dump $program")
fi
mapfile -t rows < <("$timer" "$rounds" "${commands[@]}")
true_ms=$(echo "${rows[0]}" | cut -d' ' -f1)
xdotool_ms=$(echo "${rows[1]}" | cut -d' ' -f1)
echo
echo "Start-up, median wall time (targets: --version <= 3x /bin/true and <= xdotool --version):"
printf '%-30s %9s %9s %11s %11s %10s\n' command "median ms" "min ms" "x /bin/true" "x xdotool" libraries
for i in "${!names[@]}"; do
  read -r median min _ _ <<<"${rows[$i]}"
  printf '%-30s %9.3f %9.3f %10.2fx %10.2fx %10s\n' "${names[$i]}" "$median" "$min" \
    "$(awk -v a="$median" -v b="$true_ms" 'BEGIN { print a / b }')" \
    "$(awk -v a="$median" -v b="$xdotool_ms" 'BEGIN { print a / b }')" \
    "$(libraries ${commands[$i]})"
done

# --play on a private server, a few times each, largest peak kept.
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do grep -q . "$work/display" 2>/dev/null && break; sleep 0.1; done
export DISPLAY=:$(head -n 1 "$work/display")
play=("$klikomat --play $program --ticks 2" "xdotool click --repeat 2 --delay 1000 1")
[ -n "${REFERENCE:-}" ] && play+=("$REFERENCE --play $program --ticks 2")
mapfile -t peaks < <("$timer" 3 "${play[@]}")
echo
echo "Peak resident memory while playing 2 clicks (target for Klikomat --play: <= 6 MB):"
printf '%-30s %8.1f MB\n' "Klikomat --play" "$(awk -v k="$(echo "${peaks[0]}" | cut -d' ' -f4)" 'BEGIN { print k / 1024 }')"
printf '%-30s %8.1f MB\n' "xdotool click" "$(awk -v k="$(echo "${peaks[1]}" | cut -d' ' -f4)" 'BEGIN { print k / 1024 }')"
if [ -n "${REFERENCE:-}" ]; then
  printf '%-30s %8.1f MB\n' "reference --play" "$(awk -v k="$(echo "${peaks[2]}" | cut -d' ' -f4)" 'BEGIN { print k / 1024 }')"
fi

# Bulk --dump: one process per file, as a script over a folder would run it.
mkdir "$work/many"
for i in $(seq "$files"); do cp "$program" "$work/many/$i.klk"; done
per_second() {
  local start end
  start=$(date +%s%N)
  find "$work/many" -name '*.klk' -print0 | xargs -0 -n1 "$@" >/dev/null
  end=$(date +%s%N)
  awk -v n="$files" -v ns="$(( end - start ))" 'BEGIN { printf "%.0f", n / (ns / 1e9) }'
}
echo
echo "--dump over $files files, one process each (target: >= 400 files/s):"
printf '%-30s %8s files/s\n' "Klikomat --dump" "$(per_second "$klikomat" --dump)"
printf '%-30s %8s files/s\n' "/bin/true" "$(per_second "$true_bin")"
if [ -n "${REFERENCE:-}" ]; then
  printf '%-30s %8s files/s\n' "reference --dump" "$(per_second "$REFERENCE" --dump)"
fi
