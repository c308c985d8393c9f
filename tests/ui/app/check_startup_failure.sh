#!/usr/bin/env bash
# The real program when its start-up fails before the message loop: one line on stderr,
# status 1, no abort. The failure is a clock timer that does not start (a preloaded library).
# Usage: check_startup_failure.sh PROGRAM NO_TIMERS_LIBRARY
set -uo pipefail
program=$(realpath "$1")
no_timers=$(realpath "$2")
# The loader splits LD_PRELOAD at blanks and colons, with no escape: the library is preloaded
# through a link whose path has neither, wherever the build lies.
work=$(mktemp -d "${TOLVANIC_TMP_STEM:-/tmp/tolvanic}.XXXXXXXX")
trap 'rm -rf "$work"' EXIT
ln -s "$no_timers" "$work/libnotimers.so"
expected='tolvanic-stopwatch: cannot start: Not enough timers available'

# A sanitizer build wants its runtime first of all libraries; the preloaded one comes first.
# A program whose start-up did not fail waits for its user: the deadline ends it.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
  QT_QPA_PLATFORM=offscreen LD_PRELOAD="$work/libnotimers.so" \
  timeout 30 "$program" >"$work/out" 2>"$work/err" </dev/null
status=$?
if [ "$status" -eq 1 ] && [ "$(cat "$work/err")" = "$expected" ] && [ ! -s "$work/out" ]; then
  echo "ok: status 1, '$expected'"
else
  echo "FAIL: status $status (wanted 1 and '$expected'), stderr:"
  cat "$work/err"
  exit 1
fi
