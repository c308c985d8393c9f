#!/usr/bin/env bash
# Measures the stopwatch against a minimal Qt 6 Widgets window, side by side, under Xvfb with
# openbox: start-up, memory, CPU while counting, wake-ups, and how well the count keeps time.
# Usage: bench/run.sh            (about seven minutes; run it on an otherwise idle machine)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/setup.sh >/dev/null
cmake -S bench/baseline -B build-bench/baseline -G Ninja >/dev/null
cmake --build build-bench/baseline >/dev/null
ours=$root/build/ui/tolvanic-stopwatch
baseline=$root/build-bench/baseline/qt-baseline
source tests/ui/xvfb/session.sh
trap 'stop_app; xvfb_stop' EXIT
xvfb_start
export LANG=en_US.UTF-8
work=$(mktemp -d)
cd "$work"

calc() { awk "BEGIN { print ($1) }"; }

# Seconds since boot: a clock that no adjustment of the time of day moves.
monotonic() { awk '{ print $1 }' /proc/uptime; }

start_app() { # program -> APP_PID, APP_WINDOW
  "$1" >/dev/null 2>&1 &
  APP_PID=$!
  APP_WINDOW=$(wait_for_window "$(basename "$1")")
}
# Starts the count with S once the window takes input; the baseline counts by itself.
press_start() {
  xdotool windowactivate --sync "$APP_WINDOW" >/dev/null 2>&1 || true
  xdotool key --window "$APP_WINDOW" s
  if [ "$1" = "$ours" ]; then
    wait_for_text "$APP_WINDOW" _NET_WM_ICON_NAME 3 '^Elapsed: 00:00:0[1-3]$' >/dev/null ||
      { echo "the stopwatch did not start" >&2; exit 1; }
  fi
}

stop_app() {
  [ -n "${APP_PID:-}" ] || return 0
  kill "$APP_PID" 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=
}

# Seconds from launch to the window being mapped, the median of 7 runs after a warm-up.
startup() {
  local program=$1 class times=() t0 t1
  class=$(basename "$program")
  for run in $(seq 0 7); do
    t0=$(date +%s.%N)
    "$program" >/dev/null 2>&1 &
    APP_PID=$!
    until xdotool search --onlyvisible --class "$class" >/dev/null 2>&1; do sleep 0.002; done
    t1=$(date +%s.%N)
    stop_app
    [ "$run" -eq 0 ] || times+=("$(calc "$t1 - $t0")")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 4p
}

threads_sum() { # pid field: a field of /proc/PID/task/*/status, summed over threads
  cat /proc/"$1"/task/*/status | awk -v f="$2:" '$1 == f { s += $2 } END { print s }'
}

# CPU time of every thread in nanoseconds from the scheduler, finer than the clock ticks of
# /proc/PID/stat, which would count a quiet process in hundredths of a second.
cpu_seconds() {
  cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { printf "%.4f\n", s / 1e9 }'
}

# Peak RSS and PSS (MB) after 10 s, then CPU seconds and voluntary context switches per second
# over 60 s of counting.
footprint() {
  local program=$1 c0 c1 s0 s1 rss pss
  start_app "$program"
  press_start "$program"
  sleep 9
  rss=$(awk '/^VmHWM:/ { print $2 / 1024 }' /proc/"$APP_PID"/status)
  pss=$(awk '/^Pss:/ { print $2 / 1024 }' /proc/"$APP_PID"/smaps_rollup)
  c0=$(cpu_seconds "$APP_PID")
  s0=$(threads_sum "$APP_PID" voluntary_ctxt_switches)
  sleep 60
  c1=$(cpu_seconds "$APP_PID")
  s1=$(threads_sum "$APP_PID" voluntary_ctxt_switches)
  stop_app
  echo "$rss $pss $(calc "$c1 - $c0") $(calc "($s1 - $s0) / 60")"
}

# Ticks lost after 120 s of counting: whole monotonic seconds minus the count on the taskbar.
timekeeping() {
  local t0 shown elapsed count
  start_app "$ours"
  xdotool windowactivate --sync "$APP_WINDOW" >/dev/null 2>&1 || true
  t0=$(monotonic)
  xdotool key --window "$APP_WINDOW" s
  sleep 120.5
  shown=$(x_text "$APP_WINDOW" _NET_WM_ICON_NAME)
  elapsed=$(calc "$(monotonic) - $t0")
  stop_app
  count=$(awk -F'[: ]+' '{ print $2 * 3600 + $3 * 60 + $4 }' <<<"$shown")
  echo "$(printf '%.0f' "$(calc "$elapsed - 0.5")") $count"
}

echo "start-up ..." >&2
startup_ours=$(startup "$ours")
startup_base=$(startup "$baseline")
echo "footprint and CPU (2 x 70 s) ..." >&2
read -r rss_ours pss_ours cpu_ours csw_ours <<<"$(footprint "$ours")"
read -r rss_base pss_base cpu_base csw_base <<<"$(footprint "$baseline")"
echo "timekeeping, idle (120 s) ..." >&2
read -r idle_expected idle_count <<<"$(timekeeping)"
echo "timekeeping, every core busy (120 s) ..." >&2
load_pids=()
for _ in $(seq "$(nproc)"); do
  (while :; do :; done) &
  load_pids+=($!)
done
read -r busy_expected busy_count <<<"$(timekeeping)"
kill "${load_pids[@]}"

row() { # figure ours baseline goal-ratio
  local ratio verdict
  ratio=$(calc "$2 / $3")
  verdict=$(calc "$ratio <= $4")
  printf '| %-34s | %9.3f | %9.3f | %5.2f | ≤ %4.2f× | %s |\n' "$1" "$2" "$3" "$ratio" "$4" \
    "$([ "$verdict" = 1 ] && echo met || echo MISSED)"
}
echo
echo "Run of $(date -u +%Y-%m-%d) on $(nproc) cores, Xvfb + openbox"
echo
echo '| figure | ours | baseline | ratio | goal | |'
echo '|---|---|---|---|---|---|'
row "start-up to window mapped (s)" "$startup_ours" "$startup_base" 1.25
row "peak RSS after 10 s (MB)" "$rss_ours" "$rss_base" 1.15
row "PSS after 10 s (MB)" "$pss_ours" "$pss_base" 1.15
row "CPU over 60 s counting (s)" "$cpu_ours" "$cpu_base" 1.5
row "voluntary context switches per s" "$csw_ours" "$csw_base" 2.2
for kind in idle busy; do
  expected=${kind}_expected count=${kind}_count
  lost=$((${!expected} - ${!count}))
  printf '| ticks lost in 120 s, %-13s | %9d | | | 0 | %s |\n' "$kind machine" "$lost" \
    "$([ "$lost" -le 0 ] && echo met || echo MISSED)"
done
