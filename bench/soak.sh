#!/usr/bin/env bash
# Counts for ten minutes while the Save Options dialog and the About box are opened and closed
# over and over, then reports the growth of the resident memory and how far the count is from
# the monotonic clock.
# Usage: bench/soak.sh [SECONDS]   (default 600)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
scripts/setup.sh >/dev/null
program=$PWD/build/ui/tolvanic-stopwatch
source scripts/x_tools.sh
in_x_session bench/soak.sh "$@"
trap '[ -z "${APP_PID:-}" ] || kill "$APP_PID" 2>/dev/null || true; rm -rf "${work:-}"' EXIT
export LANG=en_US.UTF-8
work=$(mktemp -d)
cd "$work"

# Seconds since boot: a clock that no adjustment of the time of day moves.
monotonic() { awk '{ print $1 }' /proc/uptime; }
calc() { awk "BEGIN { print ($1) }"; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' /proc/"$APP_PID"/status; }

"$program" >/dev/null 2>&1 &
APP_PID=$!
id=$(wait_for_window tolvanic-stopwatch)
timeout 10 xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
t0=$(monotonic)
xdotool key --window "$id" s

cycle() {
  local window
  timeout 10 xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
  xdotool key ctrl+s
  window=$(wait_for_window_named '^Save Options$') || { echo "no Save Options" >&2; exit 1; }
  timeout 10 xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  xdotool key alt+F4
  wait_gone "$window" 3 || { echo "Save Options stayed" >&2; exit 1; }
  timeout 10 xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
  xdotool key F1
  window=$(wait_for_window_named '^About Tolvanic Stopwatch$') || { echo "no About" >&2; exit 1; }
  timeout 10 xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  xdotool key Escape
  wait_gone "$window" 3 || { echo "About stayed" >&2; exit 1; }
}

# Warm up first: fonts, the file dialog's machinery and caches are loaded once.
for _ in 1 2 3; do cycle; done
rss_start=$(rss_kb)
cycles=0
while [ "$(calc "$(monotonic) - $t0 < $seconds - 5")" = 1 ]; do
  cycle
  cycles=$((cycles + 1))
  sleep 1
done
rss_end=$(rss_kb)
until [ "$(calc "$(monotonic) - $t0 >= $seconds + 0.5")" = 1 ]; do sleep 0.05; done
shown=$(x_text "$id" _NET_WM_ICON_NAME)
elapsed=$(calc "$(monotonic) - $t0")
count=$(awk -F'[: ]+' '{ print $2 * 3600 + $3 * 60 + $4 }' <<<"$shown")

growth=$(((rss_end - rss_start)))
echo "soak of $(date -u +%Y-%m-%d): $seconds s, $cycles cycles of Save Options and About"
echo "  resident memory: $((rss_start / 1024)) MB after warm-up, growth ${growth} kB (goal ≤ 1024 kB)"
echo "  count '$shown' after $elapsed s of monotonic time (goal: within 1 s)"
drift=$(calc "$count - int($elapsed - 0.5)")
[ "$growth" -le 1024 ] && [ "${drift#-}" -le 1 ]
