#!/usr/bin/env bash
# The real program in a real X window: its title and icon name, its colours, its keys, and
# minimizing on Start.
# Usage: check_main_window.sh PROGRAM DESKTOP_ENTRY
set -euo pipefail
program=$(realpath "$1")
entry=$(realpath "$2")
source "$(dirname "$0")/session.sh"
trap xvfb_stop EXIT
xvfb_start

workdir=$(mktemp -d)
trap 'xvfb_stop; rm -rf "$workdir"' EXIT
cd "$workdir"
# A zone where it is now 10 or 11 PM: the stamps then have their widest, two-digit hour.
ahead=$(((22 - 10#$(date -u +%H) + 36) % 24 - 12))
late_zone=$(printf 'XXX%+d' $((-ahead)))
TZ=$late_zone LANG=en_US.UTF-8 LC_ALL= "$program" >"$workdir/program.log" 2>&1 &
APP_PID=$!
id=$(wait_for_window tolvanic-stopwatch) || { echo "no window"; cat "$workdir/program.log"; exit 1; }

# SIGXFSZ is signal 25, bit 24 of the mask of ignored signals.
ignored=$(sed -n 's/^SigIgn:[[:space:]]*//p' "/proc/$APP_PID/status")
check "SIGXFSZ ignored: a save past the file size limit cannot end the program" \
  test $(((0x$ignored >> 24) & 1)) -eq 1
# The shell finds the entry by the window's class, and shows the icon sharp at every size.
wm_class=$(xprop -id "$id" WM_CLASS | sed -n 's/.*", "\(.*\)"$/\1/p')
startup_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
check "WM_CLASS class '$wm_class' is the entry's StartupWMClass '$startup_class'" \
  test -n "$wm_class" -a "$wm_class" = "$startup_class"
icons=$(xprop -id "$id" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr -dc '0-9x\n' | tr '\n' ' ')
check "window icon at 16, 32, 48 and 64 pixels (was $icons)" test "$icons" = "16x16 32x32 48x48 64x64 "

title=$(x_text "$id" WM_NAME)
check "caption 'Stopwatch' before the first clock tick (was '$title')" test "$title" = Stopwatch
check "icon name 'Elapsed: 00:00:00'" wait_for_text "$id" _NET_WM_ICON_NAME 1 '^Elapsed: 00:00:00$'
check "caption becomes the clock" wait_for_text "$id" WM_NAME 3 \
  '^(Sun|Mon|Tues|Wednes|Thurs|Fri|Satur)day: [0-9]{1,2}/[0-9]{1,2}/[0-9]{2} [0-9]{1,2}:[0-9]{2}:[0-9]{2} (AM|PM)$'

# Client geometry: the menu bar sits above the 302 x 164 client area.
height=$(xwininfo -id "$id" | sed -n 's/^ *Height: //p')
width=$(xwininfo -id "$id" | sed -n 's/^ *Width: //p')
check "window is 302 wide (was $width)" test "$width" -eq 302
top=$((height - 164))
check "menu bar above a 164-pixel client area (menu bar $top)" test "$top" -gt 10

# The rightmost x of ink in a W x H area at X, Y of window $1: pixels darker (dark) or
# lighter (light) than mid grey. -1 when there are none.
ink_right() {
  local window=$1 x=$2 y=$3 w=$4 h=$5 kind=$6
  import -window "$window" -crop "${w}x${h}+${x}+${y}" -depth 8 txt:- 2>/dev/null |
    awk -F'[,:() ]+' -v x0="$x" -v kind="$kind" 'NR > 1 {
      grey = ($3 + $4 + $5) / 3
      if ((kind == "dark" && grey < 100) || (kind == "light" && grey > 150))
        if ($1 + x0 > right) right = $1 + x0
    } BEGIN { right = -1 } END { print right }'
}
# The first row from Y down in column X of window $1 that differs from the pixel at X, Y.
first_line_below() {
  local window=$1 x=$2 y=$3 h=$4
  import -window "$window" -crop "1x${h}+${x}+${y}" -depth 8 txt:- 2>/dev/null |
    awk -F'[,:() ]+' -v y0="$y" 'NR == 2 { first = $3 "," $4 "," $5 }
      NR > 2 && found == "" && $3 "," $4 "," $5 != first { found = $2 + y0 }
      END { print (found == "" ? -1 : found) }'
}

check_pixel() {
  local what=$1 x=$2 y=$3 want=$4 got
  got=$(pixel "$id" "$x" $((top + y)))
  check "$what at $x,$y is $want (was $got)" test "$got" = "$want"
}
check_pixel "background" 150 82 0,0,0
check_pixel "Start outline" 8 41 255,255,0
check_pixel "Stop outline" 108 41 255,0,0
check_pixel "Reset outline" 217 41 0,255,0
check_pixel "Start fill" 20 41 128,128,128
check_pixel "outside the ellipse" 8 18 0,0,0

# Keys go by XTEST to the window with the focus: sent to a window (--window), a chord may leave
# its modifier down in the server, and a later plain key would arrive with it.
activate "$id" || true
xdotool key s
check "S counts" wait_for_text "$id" _NET_WM_ICON_NAME 3 '^Elapsed: 00:00:0[1-3]$'
# The count as it reads now; true when it has stayed so for longer than a tick.
count_is() { [ "$(x_text "$id" _NET_WM_ICON_NAME)" = "$1" ]; }
count_settled() {
  stopped=$(x_text "$id" _NET_WM_ICON_NAME)
  holds 1.2 count_is "$stopped"
}
xdotool key Escape
check "Esc stops the count" poll 6 count_settled
xdotool key shift+s ctrl+r alt+r
# On purpose a wait for nothing to happen: a count that started again would tick within 1 s.
check "Shift+S, Ctrl+R and Alt+R leave the stopped count ($stopped)" holds 1.5 count_is "$stopped"
xdotool key r
check "R clears the stopped count" wait_for_text "$id" _NET_WM_ICON_NAME 1 '^Elapsed: 00:00:00$'

origin=$(xwininfo -id "$id" | sed -n 's/^ *Absolute upper-left \([XY]\): *//p' | tr '\n' ' ')
read -r ox oy <<<"$origin"
at() { echo $((ox + $1)) $((oy + top + $2)); }
# Whether the word "Start" (36, 32, 41 x 20) is yellow: some of its pixels are.
start_word_is_yellow() {
  import -window "$id" -crop "41x20+36+$((top + 32))" -depth 8 txt:- 2>/dev/null |
    awk -F'[,:() ]+' 'NR > 1 && $3 > 200 && $4 > 200 && $5 < 100 { n++ } END { exit !(n > 10) }'
}

# The check box keeps its mouse: a left press on it released over Start starts nothing, and
# moving from Start onto it leaves the word yellow until the pointer crosses the background.
xdotool mousemove $(at 12 150) mousedown 1 mousemove $(at 56 42) mouseup 1
# On purpose a wait for nothing to happen: a count that started would tick within 1 s.
check "a press on the check box released over Start starts nothing" \
  holds 1.3 count_is 'Elapsed: 00:00:00'
# Not back to where the button went up: Qt drops a move that does not move, and a busy X
# server may merge the two moves into one.
xdotool mousemove $(at 30 41) mousemove $(at 50 45)
check "a move over Start colours its word" poll 3 start_word_is_yellow
for spot in "12 150" "60 150" "118 150"; do
  xdotool mousemove --sync $(at $spot)
  # On purpose a wait for nothing to happen: a word whitened by the move would be so at once.
  check "moving onto the check box at $spot keeps it yellow" holds 0.5 start_word_is_yellow
done
xdotool mousemove $(at 150 82)
check "a move over the background whitens it" poll 3 not start_word_is_yellow

# Check "Minimize on Start", then click the Start ellipse. The box's look (the mouse over it,
# its mark) is read before and after its click; X hands both clicks to the program in order.
box_look() { import -window "$id" -crop "16x16+4+$((top + 142))" -depth 8 txt:- 2>/dev/null | md5sum; }
box_changed() { [ "$(box_look)" != "$box_before" ]; }
box_before=$(box_look)
xdotool mousemove $((ox + 12)) $((oy + top + 150)) click 1
check "the check box answers its click" poll 3 box_changed
xdotool mousemove $((ox + 20)) $((oy + top + 41)) click 3
check "Start with the box checked minimizes" wait_for_state "$id" 2 Iconic
check "title while minimized is the count" wait_for_text "$id" WM_NAME 3 '^Elapsed: 00:00:0[1-3]$'
check "icon name goes on counting" wait_for_text "$id" _NET_WM_ICON_NAME 3 '^Elapsed: 00:00:0[2-5]$'
timeout 10 xdotool windowactivate --sync "$id" >/dev/null 2>&1 || xdotool windowmap "$id"
check "restored, the title is the clock again" wait_for_text "$id" WM_NAME 2 '^[A-Z][a-z]+day: '

# Presses key $1 in the main window; prints the id of the window titled /$2/ that it opens.
open_from_main() {
  activate "$id" || true
  xdotool key "$1"
  wait_for_window_named "$2" || true
}

# Save Log: a new dialog with the name selected, so typing replaces it; Enter saves.
dialog=$(open_from_main ctrl+s '^Save Options$')
check "Ctrl+S opens Save Options" test -n "$dialog"
if [ -n "$dialog" ]; then
  activate "$dialog" || true
  check "the dialog takes the keyboard" wait_for_focus "$dialog" 3
  # The stamps, at 10 or 11 PM, end left of Save (x = 214) with room to spare.
  stamps_end=$(ink_right "$dialog" 0 150 214 27 dark)
  check "the stamps end left of Save (at $stamps_end)" test "$stamps_end" -gt 150 -a "$stamps_end" -lt 212
  # Each group's top line runs through its caption's middle, above the edit at 16 + 8.
  frame_line=$(first_line_below "$dialog" 208 9 30)
  check "the frame line of the first group lies at y = 14 (was $frame_line)" \
    test "$frame_line" -ge 13 -a "$frame_line" -le 15
  # "..." opens the file dialog, whose filter reads as its name alone.
  read -r dx dy <<<"$(xwininfo -id "$dialog" | sed -n 's/^ *Absolute upper-left [XY]: *//p' | tr '\n' ' ')"
  xdotool mousemove $((dx + 269)) $((dy + 33)) click 1
  files=$(wait_for_window_named '^Choose New TimeLog File$' || true)
  check "... opens the file dialog" test -n "$files"
  if [ -n "$files" ]; then
    fh=$(xwininfo -id "$files" | sed -n 's/^ *Height: //p')
    # The dialog is mapped before its texts are drawn: polled until the filter's text ends
    # where its name alone would.
    filter_alone() {
      filter_end=$(ink_right "$files" 90 $((fh - 40)) 360 24 dark)
      [ "$filter_end" -gt 150 ] && [ "$filter_end" -lt 215 ]
    }
    check "its filter shows 'Regular ASCII TXT' alone" poll 5 filter_alone
    echo "  its text ends at $filter_end"
    activate "$files" || true
    xdotool key Escape
    check "Esc closes the file dialog" wait_gone "$files" 3
    activate "$dialog" || true
    xdotool key shift+Tab # from "..." back to the name, selected whole again
  fi
  xdotool type --delay 20 'saved.log'
  xdotool key Return
  check "the dialog closes after saving" wait_gone "$dialog" 3
  check "the log is written in the working folder ($(ls "$workdir" | tr '\n' ' '))" \
    test -f "$workdir/saved.log"
  check "the log is the eleven-line report" check_log "$workdir/saved.log"
fi

# About: F1 shows it over the main window, Esc closes it.
about=$(open_from_main F1 '^About Tolvanic Stopwatch$')
check "F1 opens the About box" test -n "$about"
if [ -n "$about" ]; then
  size=$(xwininfo -id "$about" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h }')
  check "About box is 282x206 (was $size)" test "$size" = 282x206
  owner=$(xprop -id "$about" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')
  check "the About box belongs to the main window ($owner)" test "$((owner))" -eq "$id"
  os_end=$(ink_right "$about" 0 111 282 13 light)
  check "the system line ends inside the box, by the rule (at $os_end)" \
    test "$os_end" -gt 100 -a "$os_end" -lt 269
  activate "$about" || true
  xdotool key Escape
  check "Esc closes the About box" wait_gone "$about" 3
fi

# Exit, No: the program ends at once and writes nothing more.
question=$(open_from_main ctrl+x '^Save Log$')
check "Ctrl+X asks whether to save" test -n "$question"
if [ -n "$question" ]; then
  activate "$question" || true
  files=$(ls "$workdir")
  xdotool key alt+n
  check "No ends the program" wait_exit "$APP_PID" 3
  check "and writes no other file" test "$(ls "$workdir")" = "$files"
fi

# Closing the window while counting ends the program at once, without a question.
LANG=en_US.UTF-8 "$program" >"$workdir/program.log" 2>&1 &
APP_PID=$!
id=$(wait_for_window tolvanic-stopwatch) || id=
check "started again" test -n "$id"
if [ -n "$id" ]; then
  activate "$id" || true
  files=$(ls "$workdir")
  xdotool key s
  wait_for_text "$id" _NET_WM_ICON_NAME 3 '^Elapsed: 00:00:0[1-3]$' >/dev/null || true
  xdotool key alt+F4 # the window manager's Close
  check "Alt+F4 while counting ends the program" wait_exit "$APP_PID" 3
  check "without asking or writing" test "$(ls "$workdir")" = "$files"
fi

report
