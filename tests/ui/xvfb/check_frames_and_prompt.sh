#!/usr/bin/env bash
# The real program under Xvfb with openbox: its three windows centred by their whole frames, a
# moved Save Options back where it was left, the Exit question that only Yes or No answers, F10
# on the menu bar and both icon names.
# Usage: check_frames_and_prompt.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/session.sh"
workdir=$(mktemp -d)
trap 'xvfb_stop; rm -rf "$workdir"' EXIT
xvfb_start

cd "$workdir"
LANG=en_US.UTF-8 LC_ALL= "$program" >"$workdir/program.log" 2>&1 &
APP_PID=$!
id=$(wait_for_window tolvanic-stopwatch) || { echo "no window"; cat "$workdir/program.log"; exit 1; }

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The frame of window $1 as "x y width height": its client area widened by the frame extents.
frame_of() {
  local id=$1 x y w h l r t b
  read -r x y w h < <(xwininfo -id "$id" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print x, y, w, h }')
  read -r l r t b < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ',')
  echo $((x - ${l:-0})) $((y - ${t:-0})) $((w + ${l:-0} + ${r:-0})) $((h + ${t:-0} + ${b:-0}))
}
read -r area_x area_y area_w area_h < <(xprop -root _NET_WORKAREA | sed -n 's/.*= //p' | tr -d ',' | cut -d' ' -f1-4)

# Whether the frame of window $1 stands centred on the work area, within 2 pixels.
frame_centred() {
  local fx fy fw fh dx dy
  read -r fx fy fw fh < <(frame_of "$1")
  dx=$((fx - (area_x + (area_w - fw) / 2)))
  dy=$((fy - (area_y + (area_h - fh) / 2)))
  [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ]
}
# Waits up to $2 seconds for the frame of window $1 to stand centred: it is centred again once
# the window manager has framed it.
wait_centred() {
  local deadline=$(($(now_ms) + $2 * 1000))
  while [ "$(now_ms)" -lt "$deadline" ]; do
    frame_centred "$1" && return 0
    sleep 0.05
  done
  echo "  frame at $(frame_of "$1") on the work area $area_x $area_y $area_w $area_h"
  return 1
}
# Waits up to $3 seconds for the frame of window $1 to stand at "$2" ("x y"), within 2 pixels.
wait_frame_at() {
  local id=$1 want_x want_y deadline=$(($(now_ms) + $3 * 1000)) fx fy rest
  read -r want_x want_y <<<"$2"
  while [ "$(now_ms)" -lt "$deadline" ]; do
    read -r fx fy rest < <(frame_of "$id")
    local dx=$((fx - want_x)) dy=$((fy - want_y))
    [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] && return 0
    sleep 0.05
  done
  echo "  frame at $(frame_of "$id"), wanted $2"
  return 1
}
# Presses key $1 in the main window; prints the id of the window titled /$2/ that it opens.
open_from_main() {
  activate "$id" || true
  xdotool key "$1"
  wait_for_window_named "$2" || true
}

check "main window centred by its frame" wait_centred "$id" 10
check "icon name 'Elapsed: 00:00:00'" wait_for_text "$id" _NET_WM_ICON_NAME 10 '^Elapsed: 00:00:00$'
check "legacy icon name 'Elapsed: 00:00:00'" wait_for_text "$id" WM_ICON_NAME 10 '^Elapsed: 00:00:00$'

# F10 selects the first heading as Alt does; Down then opens its menu.
popups() { xdotool search --onlyvisible --class tolvanic-stopwatch 2>/dev/null | wc -l; }
before=$(popups)
activate "$id" || true
xdotool key F10
xdotool key Down
menu_opened() {
  local deadline=$(($(now_ms) + 10000))
  while [ "$(now_ms)" -lt "$deadline" ]; do
    [ "$(popups)" -gt "$before" ] && return 0
    sleep 0.05
  done
  return 1
}
check "F10, then Down, opens the Stopwatch menu" menu_opened
xdotool key Escape Escape

# Save Log: the dialog is centred; moved and closed, it is where it was left when Exit shows it.
dialog=$(open_from_main ctrl+s '^Save Options$')
check "Ctrl+S opens Save Options" test -n "$dialog"
moved_to=
if [ -n "$dialog" ]; then
  check "Save Options centred by its frame" wait_centred "$dialog" 10
  xdotool windowmove "$dialog" 40 60
  wait_frame_moved() {
    local deadline=$(($(now_ms) + 10000))
    while [ "$(now_ms)" -lt "$deadline" ]; do
      frame_centred "$dialog" || return 0
      sleep 0.05
    done
    return 1
  }
  check "the window manager moves it" wait_frame_moved
  read -r mx my _ < <(frame_of "$dialog")
  moved_to="$mx $my"
  activate "$dialog" || true
  xdotool key alt+F4
  check "its close box closes it" wait_gone "$dialog" 10
fi

about=$(open_from_main F1 '^About Tolvanic Stopwatch$')
check "F1 opens the About box" test -n "$about"
if [ -n "$about" ]; then
  check "About box centred by its frame" wait_centred "$about" 10
  activate "$about" || true
  xdotool key Escape
  check "Esc closes the About box" wait_gone "$about" 10
fi

# Exit: Esc and the close box answer nothing; Y, pressed after them, still reaches the box.
files=$(ls "$workdir")
question=$(open_from_main ctrl+x '^Save Log$')
check "Ctrl+X asks whether to save" test -n "$question"
if [ -n "$question" ]; then
  activate "$question" || true
  xdotool key Escape
  xdotool key alt+F4
  xdotool key y
  again=$(wait_for_window_named '^Save Options$' || true)
  check "after Esc and the close box, Y still answers the question: Save Options comes" \
    test -n "$again"
  check "the question is gone once answered" wait_gone "$question" 10
  if [ -n "$again" ] && [ -n "$moved_to" ]; then
    check "Save Options comes back where it was left ($moved_to)" wait_frame_at "$again" "$moved_to" 10
  fi
  check "the program still runs under Save Options" kill -0 "$APP_PID"
  [ -n "$again" ] && { activate "$again" || true; xdotool key alt+F4; }
  check "closing Save Options then ends the program" wait_exit "$APP_PID" 10
  check "and nothing was written" test "$(ls "$workdir")" = "$files"
fi

report
