#!/usr/bin/env bash
# Takes the README's screenshot of the running window under Xvfb with openbox.
# Usage: scripts/screenshot.sh [OUTPUT.png]   (default docs/screenshot.png; needs a build)
set -euo pipefail
cd "$(dirname "$0")/.."
output=$(realpath -m "${1:-docs/screenshot.png}")
program=$(realpath build/ui/tolvanic-stopwatch)
source scripts/x_tools.sh
in_x_session scripts/screenshot.sh "$output"
trap '[ -z "${APP_PID:-}" ] || kill "$APP_PID" 2>/dev/null || true' EXIT

mkdir -p "$(dirname "$output")"
LANG=en_US.UTF-8 "$program" >/dev/null 2>&1 &
APP_PID=$!
id=$(wait_for_window tolvanic-stopwatch)
wait_for_text "$id" WM_NAME 3 'day: ' >/dev/null
timeout 10 xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
xdotool key --window "$id" s
wait_for_text "$id" _NET_WM_ICON_NAME 5 '^Elapsed: 00:00:03$' >/dev/null
xdotool key --window "$id" Escape
# The frame is the window manager's parent window: take it with the title bar.
frame=$(xwininfo -id "$id" -tree | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
import -window "$frame" "$output"
echo "wrote $output"
