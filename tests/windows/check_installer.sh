#!/usr/bin/env bash
# The installer as users meet it, in a fresh Wine prefix: a silent install into Program Files
# with its Start-menu shortcut and its entry in Apps & features; the program started from the
# shortcut, in the user's documents; installs over a running program, into another folder and
# back into the one the registry names; the program started maximized; and a silent uninstall
# while it runs, which leaves the prefix's folders and registry as they were. Each install
# ends with one whole install: the zip's files, nothing of another, no program left running.
# Usage: check_installer.sh SETUP.EXE PRODUCT_NAME VERSION PUBLISHER APP_ID STAGE [SCREENSHOTS]
# With a screenshot folder, the maximized window goes there as PNG.
set -euo pipefail
setup=$(realpath "$1")
product=$2 version=$3 publisher=$4 app_id=$5 stage=$(realpath "$6")
shots=${7:+$(realpath -m "$7")}
here=$(dirname "$0")
source "$here/../ui/xvfb/session.sh"
source "$here/session.sh"
trap 'wine_stop; xvfb_stop' EXIT
xvfb_start
wine_start

drive="$WINEPREFIX/drive_c"
program_files="$drive/Program Files/$product"
other="$drive/Stopwatch"
shortcut="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/$product.lnk"
key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$app_id"
clock='^[A-Z][a-z]+day: '
# The prefix's files and folders, but for the temporary folders, where the uninstaller runs
# from a copy of itself.
snapshot() {
  (cd "$drive" && find . -path ./windows/temp -prune -o -path './users/*/Temp' -prune -o \
    -path './users/*/AppData/Local/Temp' -prune -o -print | sort)
}
# The uninstall entry, read once after each install; what reg printed stays for the report.
entry=$WINE_DIR/entry.txt
read_entry() { "$WINE" reg query "$key" >"$entry" 2>&1 || true; }
value() { tr -d '\r' <"$entry" | sed -n "s/^ *$1 *REG_[A-Z]* *//p"; }
# Whether reg finds the key of the entry missing, rather than failing in some other way; what
# it said last stays for the report.
no_entry() {
  local status=0
  LC_ALL=C "$WINE" reg query "$key" >"$entry" 2>&1 || status=$?
  echo "(reg query: status $status)" >>"$entry"
  [ "$status" = 1 ] && grep -q 'Unable to find' "$entry"
}
# A silent setup with the arguments given; its exit status in $status.
run_setup() {
  status=0
  "$WINE" "$setup" /S "$@" || status=$?
}
# Whether folder $1 holds the zip's files and the uninstaller, and nothing else.
whole_install() {
  diff -r -x uninstall.exe "$stage" "$1" >/dev/null && [ -f "$1/uninstall.exe" ]
}
# Starts the program (Windows command line $@) and waits for its window; its Unix process in
# $APP_PID, its window in $APP_WINDOW.
start_program() {
  LANG=en_US.UTF-8 "$WINE" "$@" >>"$WINE_DIR/program.log" 2>&1 &
  APP_WINDOW=$(wait_for_window_named "$clock") || APP_WINDOW=
  APP_PID=$(xprop -id "${APP_WINDOW:-0}" _NET_WM_PID 2>/dev/null | sed -n 's/.* = //p')
  [ -n "$APP_WINDOW" ] && [ -n "$APP_PID" ]
}
# The report of an entry that was not as it should be.
show_entry() { sed 's/^/  /' "$entry"; }

before=$(snapshot)

run_setup
check "a first install ends well" test "$status" = 0
check "the program is in Program Files, whole" whole_install "$program_files"
check "a Start-menu shortcut for every user" test -f "$shortcut"
read_entry
check "Apps & features names it" test "$(value DisplayName)" = "$product"
check "with version $version" test "$(value DisplayVersion)" = "$version"
check "and publisher $publisher" test "$(value Publisher)" = "$publisher"
size=$(du -sk "$program_files" | cut -f1)
listed=$(($(value EstimatedSize)))
check "and its size, $listed KB for $size" test "$listed" -ge $((size * 9 / 10)) -a \
  "$listed" -le $((size * 11 / 10))
[ "$(value DisplayName)" = "$product" ] || show_entry

# From the Start menu, a bare name is saved in the user's documents.
documents=$(realpath -m "$(ls -d "$drive"/users/*/Documents | grep -v /Public/ | head -n1)")
check "started from the shortcut" start_program start "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\$product.lnk"
if [ -n "$APP_WINDOW" ]; then
  # A count started and stopped, then Save Log of a bare name.
  activate "$APP_WINDOW" || true
  xdotool key s Escape ctrl+s
  dialog=$(wait_for_window_named '^Save Options$') || dialog=
  if [ -n "$dialog" ]; then
    activate "$dialog" || true
    xdotool type --delay 20 'bare.log'
    xdotool key Return
    wait_gone "$dialog" 3 || true
  fi
  check "it saves a bare name in the user's documents" poll 3 test -f "$documents/bare.log"
  rm -f "$documents/bare.log"
fi

# Over the running program, with the setup's pages: it asks to have the program closed; on
# Cancel it fails and leaves both as they were.
setup_status=$WINE_DIR/setup-status
( status=0; "$WINE" "$setup" || status=$?; echo "$status" >"$setup_status" ) &
page=$(wait_for_window_named "^$product Setup: License Agreement\$") || page=
if [ -n "$page" ]; then
  activate "$page" || true
  xdotool key Return # I Agree
  poll 10 window_named "^$product Setup: Installation Folder\$" || true
  xdotool key Return # Install
fi
question=$(wait_for_window_named "^$product Setup\$") || question=
check "the interactive setup asks to have the running program closed" test -n "$question"
if [ -n "$question" ]; then
  activate "$question" || true
  xdotool key Escape # Cancel
  poll 10 window_named "^$product Setup: Completed\$" || true
  xdotool key Return # the page's Cancel, which ends the setup
fi
check "and, cancelled, fails" poll 10 test -s "$setup_status"
check "with a status that says so ($(cat "$setup_status" 2>/dev/null))" \
  test "$(cat "$setup_status" 2>/dev/null)" -ne 0
check "the program still runs" kill -0 "${APP_PID:-0}"
check "and its install is whole" whole_install "$program_files"

# Into another folder over the running program: the program is ended and the first install
# removed, so that one whole install stays.
run_setup '/D=C:\Stopwatch'
check "an install into another folder over the running program ends well" test "$status" = 0
check "the program was ended" wait_exit "${APP_PID:-0}" 5
check "the first install is gone" test ! -e "$program_files"
check "the new one is whole" whole_install "$other"
read_entry
check "the entry names the new folder" test "$(value InstallLocation)" = 'C:\Stopwatch'
check "the shortcut stays" test -f "$shortcut"

# Started maximized: black to the edges of the screen.
check "started with show command 3" start_program start /max 'C:\Stopwatch\tolvanic-stopwatch.exe'
if [ -n "$APP_WINDOW" ]; then
  read -r screen_width screen_height < <(xwininfo -root | sed -n 's/^ *Width: //p; s/^ *Height: //p' | paste -s -d' ')
  read -r width height < <(xwininfo -id "$APP_WINDOW" | sed -n 's/^ *Width: //p; s/^ *Height: //p' | paste -s -d' ')
  check "the window is as wide as the screen ($width of $screen_width)" test "$width" = "$screen_width"
  check "and nearly as high ($height of $screen_height)" test "$height" -ge $((screen_height - 80))
  if [ -n "$shots" ]; then
    mkdir -p "$shots"
    import -window root "$shots/main-maximized.png"
  fi
fi

# Again without a folder: the registry's folder, over the program running from it.
run_setup
check "an install without a folder ends well" test "$status" = 0
check "the program was ended" wait_exit "${APP_PID:-0}" 5
check "it went where the registry said" whole_install "$other"
check "and nowhere else" test ! -e "$program_files"

check "started once more" start_program 'C:\Stopwatch\tolvanic-stopwatch.exe'
"$WINE" 'C:\Stopwatch\uninstall.exe' /S
# The uninstaller runs from a copy of itself, which wineserver -w waits for too.
"${WINE%/*}/wineserver" -w
check "the uninstaller ended the program" has_ended "${APP_PID:-0}"
# Removing the entry is the uninstaller's last step, waited for in case wineserver -w came back
# before the copy ended: once it is gone, so are the files.
gone=0
poll 10 no_entry || gone=$?
after=$(snapshot)
check "the uninstaller leaves no file or folder behind" test "$before" = "$after"
[ "$before" = "$after" ] || diff <(echo "$before") <(echo "$after") | head -20 || true
check "and no entry in Apps & features" test "$gone" = 0
[ "$gone" = 0 ] || show_entry
report
