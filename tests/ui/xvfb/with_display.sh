#!/usr/bin/env bash
# Runs a Qt program on the X11 platform of a private X server with a window manager.
# Usage: with_display.sh PROGRAM [ARG...]
set -euo pipefail
source "$(dirname "$0")/session.sh"
trap xvfb_stop EXIT
xvfb_start
QT_QPA_PLATFORM=xcb "$@"
