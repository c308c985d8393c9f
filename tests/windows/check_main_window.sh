#!/usr/bin/env bash
# The Windows program in a real window under Wine: the clock caption, Start, the count on the
# title while minimized, the clock again on restore, a saved log, and Alt+F4.
# Usage: check_main_window.sh FOLDER [SCREENSHOT_FOLDER [LOGPIXELS]], FOLDER holding the
# program and its DLLs as the zip does. With a screenshot folder, the three windows go there as
# PNG, named by the scale (main-96.png). LOGPIXELS is the screen's dots per inch as Windows'
# display setting gives it: 96 (the default), 120, 144, 192. A QT_SCALE_FACTOR of the caller's
# reaches the program through the prefix, as Wine drops it.
set -euo pipefail
folder=$(realpath "$1")
shots=${2:+$(realpath -m "$2")}
dpi=${3:-96}
here=$(dirname "$0")
source "$here/../ui/xvfb/session.sh"
source "$here/session.sh"
trap 'wine_stop; xvfb_stop' EXIT
xvfb_start
wine_start
[ "$dpi" = 96 ] || wine_set_dpi "$dpi"
[ -z "${QT_SCALE_FACTOR:-}" ] || wine_set_environment QT_SCALE_FACTOR "$QT_SCALE_FACTOR"
[ -z "$shots" ] || mkdir -p "$shots"
shoot() { [ -z "$shots" ] || import -window "$1" "$shots/$2-$dpi.png"; }

workdir=$(mktemp -d)
trap 'wine_stop; xvfb_stop; rm -rf "$workdir"' EXIT
cd "$workdir"
LANG=en_US.UTF-8 "$WINE" "$folder/tolvanic-stopwatch.exe" >"$workdir/program.log" 2>&1 &
APP_PID=$!
clock='^(Sun|Mon|Tues|Wednes|Thurs|Fri|Satur)day: [0-9]{1,2}/[0-9]{1,2}/[0-9]{4} [0-9]{1,2}:[0-9]{2}:[0-9]{2} (AM|PM)$'
id=$(wait_for_window_named "$clock") || { echo "no window"; cat "$workdir/program.log"; exit 1; }
check "the caption is the clock, in the user's US date" test -n "$id"
activate "$id" || true
shoot "$id" main

xdotool key --window "$id" --clearmodifiers s
xdotool windowminimize "$id"
check "minimized" wait_for_state "$id" 3 Iconic
check "title while minimized is the count" wait_for_text "$id" WM_NAME 4 '^Elapsed: 00:00:0[0-9]$'
check "and goes on counting" wait_for_text "$id" WM_NAME 4 '^Elapsed: 00:00:(0[2-9]|1[0-9])$'
timeout 10 xdotool windowactivate --sync "$id" >/dev/null 2>&1 || xdotool windowmap "$id"
check "restored, the title is the clock again" wait_for_text "$id" WM_NAME 3 "$clock"

# Stopped, then Save Log: the name is selected in the new dialog, so typing replaces it; Enter
# saves.
activate "$id" || true
xdotool key Escape ctrl+s
dialog=$(wait_for_window_named '^Save Options$') || dialog=
check "Ctrl+S opens Save Options" test -n "$dialog"
if [ -n "$dialog" ]; then
  activate "$dialog" || true
  shoot "$dialog" save-options
  xdotool type --delay 20 'saved.log'
  xdotool key Return
  check "the dialog closes after saving" wait_gone "$dialog" 3
  check "the log is in the working folder ($(ls "$workdir" | tr '\n' ' '))" test -f saved.log
  check "the log is the eleven-line CR LF report" check_log saved.log 4
fi

activate "$id" || true
xdotool key F1
about=$(wait_for_window_named '^About') || about=
check "F1 opens the About box" test -n "$about"
if [ -n "$about" ]; then
  shoot "$about" about
  activate "$about" || true
  xdotool key Escape
  check "Esc closes the About box" wait_gone "$about" 3
fi

activate "$id" || true
xdotool key alt+F4
check "Alt+F4 ends the program" wait_exit "$APP_PID" 5
report
