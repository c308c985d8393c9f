# Sourced by the Windows checks: a fresh Wine prefix of its own in a temporary folder, on the
# X display that tests/ui/xvfb/session.sh started, removed again by wine_stop.
set -euo pipefail

WINE=${TOLVANIC_WINE:-/usr/lib/wine/wine64}

# The Unix path as the Windows programs see it, through Wine's drive Z:.
windows_path() {
  local path
  path=$(realpath -m "$1")
  echo "Z:${path//\//\\}"
}

# Usage: wine_start [DLL folder ...]. The folders go on the programs' DLL search path.
wine_start() {
  WINE_DIR=$(mktemp -d)
  export WINEPREFIX="$WINE_DIR/prefix" WINEARCH=win64 WINEDEBUG=-all
  # Debian's Wine makes its server's folder (wine-XXXXXX, the socket in it) in TMPDIR and
  # leaves it there: in ours, it goes with the prefix.
  export TMPDIR=$WINE_DIR
  # No Mono or Gecko to offer, and no menu entries or file associations in the user's desktop.
  export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
  local folder path=""
  for folder in "$@"; do
    path+="${path:+;}$(windows_path "$folder")"
  done
  export WINEPATH="$path"
  "$WINE" wineboot --init >"$WINE_DIR/wineboot.log" 2>&1
  # The faces Windows gives: Wine's own "MS Sans Serif" bitmap faces (fonts-wine), the one for
  # 96 dpi and the one Windows takes from 120 dpi up; Wine loads the one that fits the screen.
  cp /usr/share/wine/fonts/sserife.fon /usr/share/wine/fonts/sseriff.fon \
    "$WINEPREFIX/drive_c/windows/Fonts/"
  # Courier New is Liberation Mono, whose letters have its widths, under Courier New's name:
  # Qt lists a replacement as a family of its own. The dialog font: Wine's default resolves to
  # a serif face; an installed sans stands in. Wine passes no QT_* variable on from Linux:
  # those the checks need go into the prefix.
  cat >"$WINE_DIR/settings.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Courier New"="Liberation Mono"
"MS Shell Dlg"="Liberation Sans"
"MS Shell Dlg 2"="Liberation Sans"
"Tahoma"="Liberation Sans"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
REG
  "$WINE" regedit /S "$(windows_path "$WINE_DIR/settings.reg")" >>"$WINE_DIR/wineboot.log" 2>&1
  "${WINE%/*}/wineserver" -w
}

# The screen's dots per inch, Windows' LogPixels (96 is 100 %, 120 125 %, 144 150 %, 192
# 200 %), for the programs started after it; Qt takes it as the screen's scale.
wine_set_dpi() {
  local key
  for key in 'HKCU\Control Panel\Desktop' \
    'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
    "$WINE" reg add "$key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  done
  "${WINE%/*}/wineserver" -w
}

# Sets a variable in the prefix's user environment, which every program started later sees.
wine_set_environment() {
  "$WINE" reg add 'HKCU\Environment' /v "$1" /d "$2" /f >/dev/null 2>&1
  "${WINE%/*}/wineserver" -w
}

wine_stop() {
  [ -n "${WINEPREFIX:-}" ] && "${WINE%/*}/wineserver" -k 2>/dev/null || true
  [ -n "${WINE_DIR:-}" ] && rm -rf "$WINE_DIR"
  return 0
}
