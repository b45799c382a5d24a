#!/usr/bin/env bash
# The main window beside a bare wxWidgets frame with one text box and a 30 ms
# timer (bench/bare_frame.cpp), in the same run on a private Xvfb with openbox:
#   - launch to mapped: from the start of the process to the MapNotify of its
#     window, seen by an X client of the bench's own that waits on the
#     server's events (bench/map_watcher.cpp), the two programs taking turns;
#   - CPU to mapped: the process's CPU time (all threads) at that moment;
#   - idle CPU: CPU used over 10 s with the pointer still, by the process and
#     by the X server meanwhile;
#   - peak resident memory after those 10 s.
# Prints figures only. Usage: bench/window.sh [BUILD_DIR] [LAUNCHES]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
launches=${2:-11}
klikomat=$build/Klikomat
bare=$build/bench/bare_frame
watcher=$build/bench/map_watcher
if [ ! -x "$klikomat" ] || [ ! -x "$bare" ] || [ ! -x "$watcher" ]; then
  cmake --build "$build" -j2 --target Klikomat bare_frame map_watcher >/dev/null
fi

. scripts/virtual_display.sh
start_virtual_display 1024x768x24
xvfb_pid=${VIRTUAL_DISPLAY_PIDS%% *}
sleep 1  # let openbox settle

# Nanoseconds a process has run, all threads, from the scheduler's accounts.
cpu_ns() {
  local total=0 thread
  for thread in /proc/"$1"/task/*/schedstat; do
    total=$(( total + $(awk '{ print $1 }' "$thread" 2>/dev/null || echo 0) ))
  done
  echo $total
}

# Waits for a process to end; one left a zombie by a parent that does not reap
# has ended too.
wait_gone() {
  while [ -e "/proc/$1" ] && [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" != Z ]; do sleep 0.02; done
}

# launch NAME COMMAND: one launch; appends "map_ms cpu_ms" to $work/NAME.
work=$(mktemp -d)
trap 'rm -rf "$work"; kill $VIRTUAL_DISPLAY_PIDS 2>/dev/null' EXIT
launch() {
  local name=$1 map pid
  shift
  read -r map pid < <("$watcher" --keep "$@")
  echo "$map $(awk -v ns="$(cpu_ns "$pid")" 'BEGIN { printf "%.2f", ns / 1e6 }')" >>"$work/$name"
  kill "$pid"
  wait_gone "$pid"
  sleep 0.2
}
# Not counted: the first GTK client of a fresh server probes OpenGL (about
# 50 MB and a long start) and leaves its findings on the root window for the rest.
launch warmup "$bare"
launch warmup "$klikomat"
for _ in $(seq "$launches"); do
  launch bare "$bare"
  launch klikomat "$klikomat"
done

# idle NAME COMMAND: "cpu_ms xserver_cpu_ms peak_kb" over 10 still seconds.
idle() {
  local name=$1 map pid before xbefore
  shift
  read -r map pid < <("$watcher" --keep "$@")
  sleep 2
  before=$(cpu_ns "$pid")
  xbefore=$(cpu_ns "$xvfb_pid")
  sleep 10
  echo "$(( $(cpu_ns "$pid") - before )) $(( $(cpu_ns "$xvfb_pid") - xbefore ))" \
    "$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")" >"$work/$name.idle"
  kill "$pid"
  wait_gone "$pid"
}
idle bare "$bare"
idle klikomat "$klikomat"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
column_of() { awk -v c="$2" '{ print $c }' "$work/$1"; }
k_map=$(column_of klikomat 1 | median); b_map=$(column_of bare 1 | median)
k_min=$(column_of klikomat 1 | sort -n | head -n1); b_min=$(column_of bare 1 | sort -n | head -n1)
k_cpu=$(column_of klikomat 2 | median); b_cpu=$(column_of bare 2 | median)
# The median of the ratios of launches side by side.
pair_ratio=$(paste "$work/klikomat" "$work/bare" | awk '{ print $1 / $3 }' | median)
read -r k_idle k_xidle k_kb <"$work/klikomat.idle"
read -r b_idle b_xidle b_kb <"$work/bare.idle"

echo "Main window against a bare wx frame: Xvfb 1024x768 with openbox, $(nproc) CPUs," \
  "load average $(cut -d' ' -f1-3 /proc/loadavg), build '$build', $launches launches each"
printf '%-40s %10s %10s %12s  %s\n' figure Klikomat "bare frame" "ratio/diff" target
printf '%-40s %10.1f %10.1f %11.2fx  %s\n' "launch to mapped, median (ms)" "$k_map" "$b_map" \
  "$(awk -v a="$k_map" -v b="$b_map" 'BEGIN { print a / b }')" "<= 1.2x"
printf '%-40s %10s %10s %11.2fx\n' "  median of side-by-side ratios" "" "" "$pair_ratio"
printf '%-40s %10.1f %10.1f %11.2fx\n' "launch to mapped, fastest (ms)" "$k_min" "$b_min" \
  "$(awk -v a="$k_min" -v b="$b_min" 'BEGIN { print a / b }')"
printf '%-40s %10.1f %10.1f %11.2fx\n' "CPU time until mapped, median (ms)" "$k_cpu" "$b_cpu" \
  "$(awk -v a="$k_cpu" -v b="$b_cpu" 'BEGIN { print a / b }')"
printf '%-40s %10.2f %10.2f %12s  %s\n' "CPU over 10 idle s, process (ms)" \
  "$(awk -v n="$k_idle" 'BEGIN { print n / 1e6 }')" "$(awk -v n="$b_idle" 'BEGIN { print n / 1e6 }')" "" "<= 1 ms"
printf '%-40s %10.2f %10.2f %12s  %s\n' "CPU over 10 idle s, X server (ms)" \
  "$(awk -v n="$k_xidle" 'BEGIN { print n / 1e6 }')" "$(awk -v n="$b_xidle" 'BEGIN { print n / 1e6 }')" "" "<= 1 ms"
printf '%-40s %10.1f %10.1f %+11.1f   %s\n' "peak resident memory (MB)" \
  "$(awk -v k="$k_kb" 'BEGIN { print k / 1024 }')" "$(awk -v k="$b_kb" 'BEGIN { print k / 1024 }')" \
  "$(awk -v a="$k_kb" -v b="$b_kb" 'BEGIN { print (a - b) / 1024 }')" "<= +3 MB"
