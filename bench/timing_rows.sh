# Sourced by the click-timing benches (click_timing.sh, portal_timing.sh):
# the rows they print, from what a recorder printed into $work/events.
# Uses $work, $clicks (the clicks asked for) and $recorder (the recorder to
# start: one printing "ready" and a line per press and release).

# report NAME CPU_SECONDS: prints a row from the presses in $work/events; CPU
# is "USER SYSTEM" in seconds, or "-" when not measured.
report() {
  awk -v name="$1" -v clicks="$clicks" -v cpu="$2" '
    $1 == "press" { t[n++] = $6 / 1000.0; pressedAt = $5; pressed = 1 }
    # The hold as the target sees it: its release less its press, in the
    # server'"'"'s (compositor'"'"'s) milliseconds.
    $1 == "release" && pressed {
      h = $5 - pressedAt; pressed = 0; hsum += h; hn++
      if (hn == 1 || h < hmin) hmin = h
      if (hn == 1 || h > hmax) hmax = h
    }
    END {
      if (n < 2) { printf "%-10s only %d presses recorded\n", name, n; exit }
      for (i = 1; i < n; i++) { p = t[i] - t[i-1]; sum += p; period[i] = p }
      mean = sum / (n - 1)
      for (i = 1; i < n; i++) {
        d = period[i] - mean; var += d * d
        w = period[i] - 1000; if (w < 0) w = -w; if (w > worst) worst = w
      }
      split(cpu, c, " ")
      printf "%-10s %7d %10.3f %+10.3f %8.3f %14.3f %+10.2f %13s %16s\n", name, n, mean, mean - 1000,
             sqrt(var / (n - 1)), worst, t[n-1] - t[0] - 1000 * (n - 1),
             cpu == "-" ? "-" : sprintf("%.3f", (c[1] + c[2]) * 1000 / clicks),
             hn == 0 ? "-" : sprintf("%.1f (%d-%d)", hsum / hn, hmin, hmax)
    }' "$work/events"
}

# report_gaps NAME: a row of the start-to-start gaps of bursts.klk (see
# click_timing.sh) from the presses in $work/events: an event starts at a press
# away from where the press before it was; its gap runs to the next start.
# Each kind's mean gap, its error from the 500 ms wait, and the worst one.
report_gaps() {
  awk -v name="$1" '
    BEGIN {
      kind["200,200"] = 1; kind["400,200"] = 2; kind["600,200"] = 3; kind["200,500"] = 4
    }
    $1 == "press" {
      at = $3 "," $4; t = $6 / 1000.0
      if (at != lastAt) {
        if (started) { g = t - startedAt; k = kind[startedWhere]; sum[k] += g; n[k]++
                       w = g - 500; if (w < 0) w = -w; if (w > worst[k]) worst[k] = w }
        started = 1; startedAt = t; startedWhere = at
      }
      lastAt = at
    }
    END {
      printf "%-10s", name
      for (k = 1; k <= 4; k++) {
        if (n[k] == 0) { printf " %24s", "-"; continue }
        printf " %24s", sprintf("%.3f (%+.3f, %.3f)", sum[k] / n[k], sum[k] / n[k] - 500, worst[k])
      }
      printf "\n"
    }' "$work/events"
}

# start_recorder [EVENTS]: a full-screen window on top that records the
# presses, ending after EVENTS presses and releases (default: $clicks clicks').
start_recorder() {
  "$recorder" --events "${1:-$((clicks * 2))}" >"$work/events" &
  recorder_pid=$!
  for _ in $(seq 100); do grep -q ready "$work/events" 2>/dev/null && break; sleep 0.05; done
}
stop_recorder() {
  for _ in $(seq 100); do kill -0 "$recorder_pid" 2>/dev/null || break; sleep 0.05; done
  kill "$recorder_pid" 2>/dev/null || true
  wait "$recorder_pid" 2>/dev/null || true
}

# measure NAME COMMAND...: records the clicks COMMAND makes and prints a row.
measure() {
  local name=$1
  shift
  start_recorder
  local TIMEFORMAT='%3U %3S'
  { time "$@" >/dev/null 2>&1; } 2>"$work/cpu"
  stop_recorder
  report "$name" "$(cat "$work/cpu")"
}

