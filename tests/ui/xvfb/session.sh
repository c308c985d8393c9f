# Sourced by the real-window checks: a private X server with a window manager, and small
# helpers to read what the program shows there.
set -euo pipefail

xvfb_start() {
  local fd_file
  XVFB_DIR=$(mktemp -d)
  fd_file="$XVFB_DIR/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fd_file" >"$XVFB_DIR/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$fd_file" ] && break
    sleep 0.05
  done
  [ -s "$fd_file" ] || { echo "Xvfb did not start"; cat "$XVFB_DIR/xvfb.log"; return 1; }
  export DISPLAY=":$(head -n1 "$fd_file")"
  openbox >"$XVFB_DIR/openbox.log" 2>&1 &
  OPENBOX_PID=$!
  # openbox owns the WM selection once it manages windows.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  echo "openbox did not start"
  return 1
}

# Runs the calling script again on a D-Bus session bus of its own, unless it runs on one
# already, and exits with its status. Usage: on_own_bus "$0" "$@"
on_own_bus() {
  [ -z "${TOLVANIC_OWN_BUS:-}" ] || return 0
  # The bus daemons' notes on activation are noise here.
  TOLVANIC_OWN_BUS=1 dbus-run-session -- bash "$@" 2>&1 |
    { grep -v -e 'Failed to set fd limit' -e 'ctivat' -e 'SpiRegistry daemon is running' || true; }
  exit "${PIPESTATUS[0]}"
}

xvfb_stop() {
  [ -n "${APP_PID:-}" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "${OPENBOX_PID:-}" ] && kill "$OPENBOX_PID" 2>/dev/null || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "${XVFB_DIR:-}"
}

# The first window of the program that is mapped, by its WM class.
wait_for_window() {
  local class=$1 id
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --class "$class" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

# A mapped window whose title matches the extended regex $1.
wait_for_window_named() {
  local pattern=$1 id
  for _ in $(seq 100); do
    for id in $(xdotool search --onlyvisible --name "$pattern" 2>/dev/null); do
      [[ $(x_text "$id" WM_NAME) =~ $pattern ]] && { echo "$id"; return 0; }
    done
    sleep 0.05
  done
  return 1
}

# Waits up to $2 seconds until window $1 has the keyboard focus.
wait_for_focus() {
  for _ in $(seq $(($2 * 20))); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
    sleep 0.05
  done
  echo "  the focus is on $(xdotool getwindowfocus 2>/dev/null), not $1"
  return 1
}

# Waits up to $2 seconds until window $1 is no longer mapped.
wait_gone() {
  for _ in $(seq $(($2 * 20))); do
    xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable' || return 0
    sleep 0.05
  done
  return 1
}

# Waits up to $2 seconds until process $1 has ended.
wait_exit() {
  for _ in $(seq $(($2 * 20))); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.05
  done
  return 1
}

# A text property of a window, without its type and quotes.
x_text() {
  xprop -id "$1" "$2" 2>/dev/null | sed -n 's/^[^=]*= "\(.*\)"$/\1/p'
}

# The ICCCM state of a window: Normal, Iconic or Withdrawn.
window_state() {
  xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/.*window state: //p'
}

wait_for_state() {
  local id=$1 seconds=$2 want=$3
  for _ in $(seq $((seconds * 20))); do
    [ "$(window_state "$id")" = "$want" ] && return 0
    sleep 0.05
  done
  echo "  window state is '$(window_state "$id")', wanted $want"
  return 1
}

# Waits up to $3 seconds until property $2 of window $1 matches the extended regex $4.
wait_for_text() {
  local id=$1 property=$2 seconds=$3 pattern=$4 value=""
  for _ in $(seq $((seconds * 20))); do
    value=$(x_text "$id" "$property")
    [[ $value =~ $pattern ]] && return 0
    sleep 0.05
  done
  echo "  $property is '$value', wanted /$pattern/"
  return 1
}

# Whether file $1 is the eleven-line report, every line ending in CR LF, with stamps in the
# US short date: two-digit years, or as many digits as $2 says (Windows' own US date has four).
check_log() {
  local file=$1 year=${2:-2} rule='-========================================-' stamp
  stamp="Date: [0-9]{1,2}/[0-9]{1,2}/[0-9]{$year} Time: [0-9]{1,2}:[0-9]{2}:[0-9]{2} (AM|PM)"
  mapfile -t lines < <(sed 's/\r$//' "$file")
  [ "$(tail -c 2 "$file" | od -An -tx1 | tr -d ' ')" = 0d0a ] || { echo "  no CR LF at the end"; return 1; }
  [ "$(grep -c $'\r$' "$file")" -eq 11 ] && [ "${#lines[@]}" -eq 11 ] || { echo "  not 11 CR LF lines"; return 1; }
  [ "${lines[0]}" = "$rule" ] && [ "${lines[3]}" = "$rule" ] && [ "${lines[7]}" = "$rule" ] &&
    [ "${lines[1]}" = '-====== Tolvanic Stopwatch TimeLog ======-' ] &&
    [[ ${lines[2]} =~ ^-======\ .+\ ======-$ ]] &&
    [ "${lines[4]}" = 'Project Name: My Contract Project' ] &&
    [[ ${lines[5]} =~ ^Started:\ $stamp$ ]] && [[ ${lines[6]} =~ ^Ended:\ $stamp$ ]] &&
    [[ ${lines[8]} =~ ^Total\ Time\ \(hh:mm:ss\)\ Elapsed:\ [0-9]{2}:[0-9]{2}:[0-9]{2}$ ]] &&
    [ "${lines[9]}" = 'Comment: ei.: working on the weekend ...' ] &&
    [ "${lines[10]}" = '-============== End of Log ==============-' ] || { cat -A "$file"; return 1; }
}

# The colour of one pixel of a window as "r,g,b" (0-255).
pixel() {
  local id=$1 x=$2 y=$3
  import -window "$id" -crop "1x1+$x+$y" -depth 8 txt:- 2>/dev/null |
    sed -n '2s/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1,\2,\3/p'
}

PASSED=0
FAILURES=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok   $what"
    PASSED=$((PASSED + 1))
  else
    echo "FAIL $what"
    FAILURES=$((FAILURES + 1))
  fi
}

# Closing line in the form that test runners report.
report() {
  echo "xvfb: $PASSED passed, $FAILURES failed"
  [ "$FAILURES" -eq 0 ]
}
