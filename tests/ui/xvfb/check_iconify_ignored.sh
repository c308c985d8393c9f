#!/usr/bin/env bash
# The real program under a window manager that ignores every request to iconify, as some tiling
# desktops do: after Start with "Minimize on Start" the window stays on screen, in WM_STATE
# Normal and focused, and its title stays the clock while the taskbar text counts.
# Usage: check_iconify_ignored.sh PROGRAM WINDOW_MANAGER
set -euo pipefail
program=$(realpath "$1")
manager=$(realpath "$2")
source "$(dirname "$0")/session.sh"
IGNORING_PID=
workdir=$(mktemp -d)
stop_all() {
  [ -n "$IGNORING_PID" ] && kill "$IGNORING_PID" 2>/dev/null || true
  xvfb_stop
  rm -rf "$workdir"
}
trap stop_all EXIT
xvfb_start
cd "$workdir"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Waits up to $2 seconds for a line matching /$1/ in the window manager's log.
wait_for_log() {
  local deadline=$(($(now_ms) + $2 * 1000))
  while [ "$(now_ms)" -lt "$deadline" ]; do
    grep -q -- "$1" "$workdir/wm.log" 2>/dev/null && return 0
    sleep 0.05
  done
  echo "  the window manager's log: $(tr '\n' '|' <"$workdir/wm.log")"
  return 1
}

# In place of openbox: the manager that ignores iconify requests.
kill "$OPENBOX_PID"
check "openbox leaves" wait_exit "$OPENBOX_PID" 3
OPENBOX_PID=
"$manager" >"$workdir/wm.log" 2>&1 &
IGNORING_PID=$!
check "the iconify-ignoring window manager manages the screen" wait_for_log '^ready$' 3

LANG=en_US.UTF-8 LC_ALL= "$program" >"$workdir/program.log" 2>&1 &
APP_PID=$!
id=$(wait_for_window tolvanic-stopwatch) || { echo "no window"; cat "$workdir/program.log"; exit 1; }
check "caption becomes the clock" wait_for_text "$id" WM_NAME 3 '^[A-Z][a-z]+day: '
check "the window has the focus" wait_for_focus "$id" 3

# Check "Minimize on Start", then click the Start ellipse. The menu bar takes the first rows
# above the 164-pixel client area.
height=$(xwininfo -id "$id" | sed -n 's/^ *Height: //p')
top=$((height - 164))
read -r ox oy < <(xwininfo -id "$id" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }')
xdotool mousemove $((ox + 12)) $((oy + top + 150)) click 1
xdotool mousemove $((ox + 20)) $((oy + top + 41)) click 1
check "Start asks to iconify, and the request is ignored" wait_for_log '^ignored iconify$' 3
check "the count goes on in the icon names" wait_for_text "$id" _NET_WM_ICON_NAME 3 '^Elapsed: 00:00:0[1-3]$'
check "in the legacy one too" wait_for_text "$id" WM_ICON_NAME 3 '^Elapsed: 00:00:0[1-3]$'
check "the window stays in WM_STATE Normal" test "$(window_state "$id")" = Normal
check "and keeps the focus" wait_for_focus "$id" 1
# Over the next ticks of the count, the title stays the clock.
for second in 2 3 4; do
  wait_for_text "$id" _NET_WM_ICON_NAME 3 "^Elapsed: 00:00:0[$second-9]$" >/dev/null || true
  title=$(x_text "$id" WM_NAME)
  check "at 'Elapsed: 00:00:0$second' the title is still the clock ($title)" \
    eval '[[ $title =~ ^[A-Z][a-z]+day:\  ]]'
done

report
