#!/usr/bin/env bash
# The Save Options dialog destroyed from outside, as another X client may (xdotool windowclose):
# its modal loop ends with it, the main window takes input again, and the dialog comes back.
# Usage: check_dialog_destroyed.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/session.sh"
workdir=$(mktemp -d)
trap 'xvfb_stop; rm -rf "$workdir"' EXIT
xvfb_start

visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
shown() { [ -n "$(visible "$1")" ]; }
counting() { [[ $(x_text "$id" _NET_WM_ICON_NAME) =~ ^Elapsed:\ [0-9]{2}:[0-9]{2}:[0-9]{2}$ ]] &&
  [ "$(x_text "$id" _NET_WM_ICON_NAME)" != "Elapsed: 00:00:00" ]; }
unmapped() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
ended() { ! kill -0 "$APP_PID" 2>/dev/null; }

cd "$workdir"
LANG=en_US.UTF-8 LC_ALL= "$program" >"$workdir/program.log" 2>&1 &
APP_PID=$!
poll 10 shown '^Stopwatch$' || { echo "no window"; cat "$workdir/program.log"; exit 1; }
id=$(visible '^Stopwatch$')

activate "$id" || true
xdotool key ctrl+s
check "Save Log shows the dialog" poll 10 shown '^Save Options$'
dialog=$(visible '^Save Options$')
xdotool windowclose "$dialog" || true
check "the dialog's window is gone" poll 10 unmapped "$dialog"

# The loop ends once the program has heard of the destroy, which the check cannot see: the
# main window takes the focus only then, and S is pressed until the count starts or the
# deadline passes.
start_counting() {
  activate "$id" || return 1
  xdotool key s
  poll 2 counting
}
check "the main window takes keys again: S starts the count" poll 20 start_counting

# Exit reuses the dialog that was destroyed: it must come up again, in a window of its own.
activate "$id" || true
xdotool key ctrl+x
check "Exit asks whether to save" poll 10 shown '^Save Log$'
activate "$(visible '^Save Log$')" || true
xdotool key Return
check "Yes shows the dialog again" poll 10 shown '^Save Options$'
again=$(visible "^Save Options$") || true
activate "$again" || true
xdotool key alt+F4 # the window manager's Close
check "closing it ends the program" poll 10 ended
if ended; then
  wait "$APP_PID" && status=0 || status=$?
  check "exit status 0 (was $status)" test "$status" -eq 0
fi
if [ "$FAILURES" -ne 0 ]; then
  echo "--- the windows:"
  show_windows
  echo "--- the program said:"
  cat "$workdir/program.log"
fi
report
