#!/usr/bin/env bash
# The program started where no window can be opened: one line on stderr, status 1, no abort.
# The line names the display that could not be opened, when one was named.
# Usage: check_no_display.sh PROGRAM
set -uo pipefail
program=$(realpath "$1")
# An XDG_RUNTIME_DIR with no compositor's socket in it, short enough for a socket's path.
runtime=$(mktemp -d "${TOLVANIC_TMP_STEM:-/tmp/tolvanic}.XXXXXXXX")
trap 'rm -rf "$runtime"' EXIT
prefix='tolvanic-stopwatch: cannot open a window:'
failures=0

# A display number that no X server holds: no socket and no lock file. Its abstract socket
# counts too: it is the machine's, where this test's /tmp is its own.
held() {
  [ -e /tmp/.X11-unix/X$1 ] || [ -e /tmp/.X$1-lock ] ||
    grep -q " @/tmp/.X11-unix/X$1\$" /proc/net/unix 2>/dev/null
}
free_display=4242
while held $free_display; do
  free_display=$((free_display + 1))
done

try() {
  local what=$1 expected="$prefix $2" status
  shift 2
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

none='no display (set DISPLAY or WAYLAND_DISPLAY)'
try "DISPLAY unset" "$none"
try "no X server on :$free_display" "cannot open display :$free_display" DISPLAY=:$free_display
try "Wayland without a compositor" "$none" QT_QPA_PLATFORM=wayland
exit "$failures"
