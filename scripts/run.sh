#!/usr/bin/env bash
# Installs what building and running need, builds the program (not its tests) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
# The program opens a window: without a display to open it on, say so before installing and
# building for minutes.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset);" \
    "run it in a desktop session, or over ssh -X" >&2
  exit 1
fi
scripts/setup.sh run
exec build/ui/tolvanic-stopwatch "$@"
