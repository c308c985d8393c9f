#!/usr/bin/env bash
# The real program when its start-up fails before the message loop: one line on stderr,
# status 1, no abort. The failure is a clock timer that does not start (a preloaded library).
# Usage: check_startup_failure.sh PROGRAM NO_TIMERS_LIBRARY
set -uo pipefail
program=$(realpath "$1")
no_timers=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
expected='tolvanic-stopwatch: cannot start: Not enough timers available'

# A sanitizer build wants its runtime first of all libraries; the preloaded one comes first.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
  QT_QPA_PLATFORM=offscreen LD_PRELOAD="$no_timers" "$program" >"$work/out" 2>"$work/err" </dev/null
status=$?
if [ "$status" -eq 1 ] && [ "$(cat "$work/err")" = "$expected" ] && [ ! -s "$work/out" ]; then
  echo "ok: status 1, '$expected'"
else
  echo "FAIL: status $status (wanted 1 and '$expected'), stderr:"
  cat "$work/err"
  exit 1
fi
