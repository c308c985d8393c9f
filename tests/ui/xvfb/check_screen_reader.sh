#!/usr/bin/env bash
# The real program as a screen reader meets it: over AT-SPI on a D-Bus session of its own, under
# Xvfb with openbox. Prints what the walk reads of the main window and the About box.
# Usage: check_screen_reader.sh PROGRAM
set -euo pipefail
here=$(realpath "$(dirname "$0")")
source "$here/session.sh"
on_own_bus "$0" "$@"
program=$(realpath "$1")
workdir=$(mktemp -d)
trap 'xvfb_stop; rm -rf "$workdir"' EXIT
xvfb_start

cd "$workdir"
# Qt's bridge starts when a screen reader is announced; here the test is the screen reader.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LANG=en_US.UTF-8 "$program" >"$workdir/program.log" 2>&1 &
APP_PID=$!
id=$(wait_for_window tolvanic-stopwatch) || { echo "no window"; cat "$workdir/program.log"; exit 1; }
timeout 10 xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
# Debian's own interpreter, which has pyatspi, whatever else is first on the PATH.
/usr/bin/python3 "$here/atspi.py" walk
