#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, for CTest: the Wine prefix, the X
# display and the search path of the DLLs come from the session the tests share, which
# TOLVANIC_WINE_SESSION points at (tests/windows/shared_session.py, CTest's fixture).
# Wine hands a console program's standard output to nobody here, so a Qt Test case writes its
# report to a file, which follows on our standard output. What Wine itself prints goes through
# a file too: the desktop process that the first case starts would inherit our output and hold
# it open, and CTest wait for it, until the last window of the session had gone.
set -uo pipefail
if [ -n "${TOLVANIC_WINE_SESSION:-}" ]; then
  source "$TOLVANIC_WINE_SESSION/environment" || exit 1
fi
: "${WINEPREFIX:?run the Windows tests through ctest --preset windows}"
wine=${TOLVANIC_WINE:-/usr/lib/wine/wine64}
case ${1##*/} in
  tst_*.exe)
    report=$(mktemp --suffix=.txt) output=$(mktemp)
    trap 'rm -f "$report" "$output"' EXIT
    "$wine" "$@" -o "Z:${report//\//\\},txt" >"$output" 2>&1
    status=$?
    cat "$output" "$report"
    exit "$status"
    ;;
  *) exec "$wine" "$@" ;;
esac
