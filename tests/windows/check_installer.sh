#!/usr/bin/env bash
# The installer's round trip in a fresh Wine prefix: a silent install into Program Files with
# its Start-menu shortcut and its entry in Apps & features, the installed program started, and
# a silent uninstall that leaves the prefix's folders and registry as they were.
# Usage: check_installer.sh SETUP.EXE PRODUCT_NAME VERSION PUBLISHER APP_ID
set -euo pipefail
setup=$(realpath "$1")
product=$2 version=$3 publisher=$4 app_id=$5
here=$(dirname "$0")
source "$here/../ui/xvfb/session.sh"
source "$here/session.sh"
trap 'wine_stop; xvfb_stop' EXIT
xvfb_start
wine_start

drive="$WINEPREFIX/drive_c"
installed="$drive/Program Files/$product"
key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$app_id"
# The prefix's files and folders, but for the temporary folders, where the uninstaller runs
# from a copy of itself.
snapshot() {
  (cd "$drive" && find . -path ./windows/temp -prune -o -path './users/*/Temp' -prune -o \
    -path './users/*/AppData/Local/Temp' -prune -o -print | sort)
}
value() { "$WINE" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z]* *//p"; }

before=$(snapshot)
"$WINE" "$setup" /S
"${WINE%/*}/wineserver" -w
check "the program is in Program Files" test -f "$installed/tolvanic-stopwatch.exe"
check "with its platform plugin" test -f "$installed/platforms/qwindows.dll"
check "and its uninstaller" test -f "$installed/uninstall.exe"
check "a Start-menu shortcut for every user" \
  test -f "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/$product.lnk"
check "Apps & features names it" test "$(value DisplayName)" = "$product"
check "with version $version" test "$(value DisplayVersion)" = "$version"
check "and publisher $publisher" test "$(value Publisher)" = "$publisher"

LANG=en_US.UTF-8 "$WINE" "C:\\Program Files\\$product\\tolvanic-stopwatch.exe" \
  >"$WINE_DIR/program.log" 2>&1 &
APP_PID=$!
id=$(wait_for_window_named '^[A-Z][a-z]+day: ') || id=
check "the installed program starts and shows the clock" test -n "$id"
if [ -n "$id" ]; then
  timeout 10 xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
  xdotool key alt+F4
fi
check "and ends on Alt+F4" wait_exit "$APP_PID" 5
"${WINE%/*}/wineserver" -w

"$WINE" "C:\\Program Files\\$product\\uninstall.exe" /S
# The uninstaller runs from a copy of itself, which wineserver -w waits for too.
"${WINE%/*}/wineserver" -w
after=$(snapshot)
check "the uninstaller leaves no file or folder behind" test "$before" = "$after"
[ "$before" = "$after" ] || diff <(echo "$before") <(echo "$after") | head -20 || true
check "and no entry in Apps & features" \
  bash -c "! '$WINE' reg query '$key' >/dev/null 2>&1"
report
