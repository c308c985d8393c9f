#!/usr/bin/env bash
# Measures the stopwatch against a minimal Qt 6 Widgets program that does the same visible work
# (bench/baseline/), side by side under Xvfb with openbox: start-up, memory, CPU while counting,
# wake-ups, and how well the count keeps time.
# Usage: bench/run.sh            (about six minutes; run it on an otherwise idle machine)
#        bench/run.sh --startup  (the start-up figures only: ours and the baseline, time and CPU)
#        bench/run.sh --windows  (the Windows build against the baseline under Wine: windows.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${1:-}" = --windows ] && exec bench/windows.sh "${@:2}"
root=$PWD
scripts/setup.sh >/dev/null
cmake -S bench/baseline -B build-bench/baseline -G Ninja >/dev/null
cmake --build build-bench/baseline >/dev/null
ours=$root/build/ui/tolvanic-stopwatch
baseline=$root/build-bench/baseline/qt-baseline
source scripts/x_tools.sh
in_x_session bench/run.sh "$@"
source bench/measures.sh
trap 'stop_all; rm -rf "${work:-}"' EXIT
export LANG=en_US.UTF-8
work=$(mktemp -d)
cd "$work"

# Seconds since boot: a clock that no adjustment of the time of day moves.
monotonic() { awk '{ print $1 }' /proc/uptime; }

launch() { "$1" >/dev/null 2>&1 & APP_PID=$!; }
class_of() { basename "$1"; }
# Starts the count with S once the window takes input; the baseline counts by itself.
press_start() {
  timeout 10 xdotool windowactivate --sync "$APP_WINDOW" >/dev/null 2>&1 || true
  xdotool key --window "$APP_WINDOW" s
  if [ "$1" = "$ours" ]; then
    wait_for_text "$APP_WINDOW" _NET_WM_ICON_NAME 3 '^Elapsed: 00:00:0[1-3]$' >/dev/null ||
      { echo "the stopwatch did not start" >&2; exit 1; }
  fi
}

# The counting figures (counting_figures) of ours, then of the baseline.
footprint() {
  local pids=() program
  for program in "$ours" "$baseline"; do
    start_app "$program"
    press_start "$program"
    pids+=("$APP_PID")
    APP_PID=
  done
  APP_PIDS=("${pids[@]}")
  counting_figures "${pids[@]}"
  stop_all
}

# Ticks lost after 120 s of counting: whole monotonic seconds minus the count on the taskbar.
timekeeping() {
  local t0 shown elapsed count
  start_app "$ours"
  timeout 10 xdotool windowactivate --sync "$APP_WINDOW" >/dev/null 2>&1 || true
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
read -r startup_ours atmap_ours startup_base atmap_base <<<"$(startup)"
[ "${1:-}" = --startup ] && { echo "$startup_ours $atmap_ours $startup_base $atmap_base"; exit 0; }
echo "footprint and CPU (70 s) ..." >&2
{
  read -r rss_ours pss_ours cpu_ours csw_ours
  read -r rss_base pss_base cpu_base csw_base
} < <(footprint)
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

echo
echo "Run of $(date -u +%Y-%m-%d) on $(nproc) cores, Xvfb + openbox"
echo
echo '| figure | ours | same-work Qt 6 | ratio | goal | |'
echo '|---|---|---|---|---|---|'
row "launch to window mapped (s)" "$startup_ours" "$startup_base" 1.10
row "CPU used by the time it maps (s)" "$atmap_ours" "$atmap_base" 1.15
row "peak RSS after 10 s (MB)" "$rss_ours" "$rss_base" 1.10
row "PSS after 10 s (MB)" "$pss_ours" "$pss_base" 1.10
row "CPU over 60 s counting (s)" "$cpu_ours" "$cpu_base" 1.25
row "voluntary context switches per s" "$csw_ours" "$csw_base" 1.25
for kind in idle busy; do
  expected=${kind}_expected count=${kind}_count
  lost=$((${!expected} - ${!count}))
  printf '| ticks lost in 120 s, %-13s | %9d | | | 0 | %s |\n' "$kind machine" "$lost" \
    "$([ "$lost" -le 0 ] && echo met || echo MISSED)"
done
