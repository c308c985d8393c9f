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
  # The dialog font: Wine's default resolves to a serif face; an installed sans stands in.
  # Wine passes no QT_* variable on from Linux: those the checks need go into the prefix.
  cat >"$WINE_DIR/settings.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"MS Shell Dlg"="Liberation Sans"
"MS Shell Dlg 2"="Liberation Sans"
"Tahoma"="Liberation Sans"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
REG
  "$WINE" regedit /S "$(windows_path "$WINE_DIR/settings.reg")" >>"$WINE_DIR/wineboot.log" 2>&1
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
