#!/usr/bin/env bash
# The real program beside a real Wayland compositor, weston's headless backend, and Xvfb: with
# both displays it comes up on X; on Wayland, after a minimize of its own, its title is the count.
# Usage: check_wayland.sh PROGRAM
set -euo pipefail
here=$(realpath "$(dirname "$0")")
source "$here/session.sh"
on_own_bus "$0" "$@"
program=$(realpath "$1")
workdir=$(mktemp -d)
stop_all() {
  weston_stop
  xvfb_stop
  rm -rf "$workdir"
}
trap stop_all EXIT
xvfb_start

export WAYLAND_DISPLAY=wayland-check
check "weston is up" weston_start "$WAYLAND_DISPLAY" "$workdir"
cd "$workdir"

# Both displays, no choice of ours: the X path.
env -u QT_QPA_PLATFORM LANG=en_US.UTF-8 "$program" >"$workdir/x.log" 2>&1 &
APP_PID=$!
id=$(wait_for_window tolvanic-stopwatch) || id=
check "with DISPLAY and WAYLAND_DISPLAY set the window comes up on X" test -n "$id"
if [ -n "$id" ]; then
  check "with its icon name" wait_for_text "$id" _NET_WM_ICON_NAME 2 '^Elapsed: 00:00:00$'
fi
kill "$APP_PID" 2>/dev/null || true
wait "$APP_PID" 2>/dev/null || true

# Wayland alone: check "Minimize on Start" and press Start over AT-SPI (a headless compositor
# has no pointer), then read the requests that went to the compositor.
env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LANG=en_US.UTF-8 \
  "$program" >"$workdir/wayland.log" 2>&1 &
APP_PID=$!
requests() { grep -o -e 'xdg_toplevel@[0-9]*\.set_[a-z_]*([^)]*)' -e 'wl_surface@[0-9]*\.commit()' "$workdir/wayland.log" || true; }
# The clock titles sent so far, and the distinct titles sent after the program minimized itself.
clock_titles() { requests | sed '/set_minimized()/,$d' | grep -c 'set_title("[A-Z][a-z]*day: ' || true; }
titles_after_minimize() { requests | sed -n '/set_minimized()/,$p' | grep -o 'set_title("[^"]*")' | sort -u | wc -l; }
at_least() { [ "$("$2")" -ge "$1" ]; }
check "two clock titles reach weston" poll 10 at_least 2 clock_titles
check "on weston, the program answers over AT-SPI" /usr/bin/python3 "$here/atspi.py" minimize-on-start
check "three counts reach weston after it minimized itself" poll 10 at_least 3 titles_after_minimize
kill "$APP_PID" 2>/dev/null || true
wait "$APP_PID" 2>/dev/null || true

check "the app id is the desktop file's name" \
  grep -q 'set_app_id("example.tolvanic.Stopwatch")' "$workdir/wayland.log"
clocks=$(requests | sed '/set_minimized()/,$d' | grep -c 'set_title("[A-Z][a-z]*day: ' || true)
check "the clock replaces the first caption, every second ($clocks clock titles)" test "$clocks" -ge 2
after=$(requests | sed -n '/set_minimized()/,$p')
titles=$(grep -o 'set_title("[^"]*")' <<<"$after" | sed 's/set_title("\(.*\)")/\1/' || true)
echo "  titles after set_minimized: $(tr '\n' '|' <<<"$titles")"
check "the program minimized itself" test -n "$after"
check "from then on every title is the count" \
  test -n "$titles" -a -z "$(grep -v '^Elapsed: [0-9][0-9]:[0-9][0-9]:[0-9][0-9]$' <<<"$titles")"
check "the count goes on in the title" test "$(sort -u <<<"$titles" | wc -l)" -ge 3
# Qt draws the title bar into the window's frames: each new title needs a frame of its own.
# (Once minimized, the compositor asks for no frames until the window is shown again.)
stale=$(requests | sed '/set_minimized()/,$d' | awk '/set_title/ { if (pending) n++; pending = 1 } /commit/ { pending = 0 } END { print n + 0 }')
check "every title reaches Qt's title bar in a new frame ($stale titles without one)" test "$stale" -eq 0

report
