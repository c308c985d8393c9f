#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, for CTest: the Wine prefix, the X
# display and the search path of the DLLs come from the test stage (tests/windows/session.sh).
set -euo pipefail
: "${WINEPREFIX:?run the Windows tests through scripts/windows.sh test}"
exec "${TOLVANIC_WINE:-/usr/lib/wine/wine64}" "$@"
