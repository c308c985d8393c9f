#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, for CTest: the Wine prefix, the X
# display and the search path of the DLLs come from the test stage (tests/windows/session.sh).
# Wine hands a console program's standard output to nobody here, so a Qt Test case writes its
# report to a file, which follows on our standard output.
set -uo pipefail
: "${WINEPREFIX:?run the Windows tests through scripts/windows.sh test}"
wine=${TOLVANIC_WINE:-/usr/lib/wine/wine64}
case ${1##*/} in
  tst_*.exe)
    report=$(mktemp --suffix=.txt)
    trap 'rm -f "$report"' EXIT
    "$wine" "$@" -o "Z:${report//\//\\},txt"
    status=$?
    cat "$report"
    exit "$status"
    ;;
  *) exec "$wine" "$@" ;;
esac
