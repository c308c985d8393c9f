#!/usr/bin/env bash
# A Qt Test case of the cross build under Wine at each of Windows' display scales, 100 %,
# 125 %, 150 % and 200 % (LogPixels 96, 120, 144, 192), one after the other in a prefix of its
# own on an X server of its own: Qt takes the screen's scale from LogPixels, as on Windows, and
# Wine loads the "MS Sans Serif" bitmap face made for that resolution.
# Usage: at_scales.sh TEST.exe [DLL folder ...]
set -euo pipefail
here=$(dirname "$0")
source "$here/../ui/xvfb/session.sh"
source "$here/session.sh"
test=$(realpath "$1")
shift
trap 'wine_stop; xvfb_stop' EXIT
xvfb_start
wine_start "$@"
status=0
for dpi in 96 120 144 192; do
  wine_set_dpi "$dpi"
  # Wine hands a console program's output to nobody here: the report goes through a file.
  report="$WINE_DIR/report-$dpi.txt"
  echo "--- LogPixels $dpi"
  "$WINE" "$test" -o "$(windows_path "$report"),txt" >"$WINE_DIR/wine-$dpi.log" 2>&1 || status=1
  cat "$report" 2>/dev/null || { echo "no report"; cat "$WINE_DIR/wine-$dpi.log"; status=1; }
done
exit "$status"
