#!/usr/bin/env bash
# The program started where no window can be opened: one line on stderr, status 1, no abort.
# Usage: check_no_display.sh PROGRAM
set -uo pipefail
program=$(realpath "$1")
runtime=$(mktemp -d) # an XDG_RUNTIME_DIR with no compositor's socket in it
trap 'rm -rf "$runtime"' EXIT
expected='tolvanic-stopwatch: cannot open a window: no display (set DISPLAY or WAYLAND_DISPLAY)'
failures=0

# A display number that no X server holds: no socket and no lock file.
free_display=4242
while [ -e /tmp/.X11-unix/X$free_display ] || [ -e /tmp/.X$free_display-lock ]; do
  free_display=$((free_display + 1))
done

try() {
  local what=$1 status
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
    XDG_RUNTIME_DIR="$runtime" "$@" "$program" >"$runtime/out" 2>"$runtime/err" </dev/null
  status=$?
  if [ "$status" -eq 1 ] && [ "$(cat "$runtime/err")" = "$expected" ] && [ ! -s "$runtime/out" ]; then
    echo "ok: $what: status 1, '$expected'"
  else
    echo "FAIL: $what: status $status, stderr:"
    cat "$runtime/err"
    failures=$((failures + 1))
  fi
}

try "DISPLAY unset"
try "no X server on :$free_display" DISPLAY=:$free_display
try "Wayland without a compositor" QT_QPA_PLATFORM=wayland
exit "$failures"
