# Sourced by the tools in shell, the screenshot and the benchmarks: a private X server with a
# window manager, and small helpers to read what the program shows there. The checks have their
# own, in Python: tests/ui/xvfb/harness.py. Every wait polls for its event under a deadline of
# wall-clock time, so a loaded machine makes it slower, never wrong.
set -euo pipefail

# Microseconds since the epoch; the digits alone, as the decimal sign follows the locale.
now_us() { echo "${EPOCHREALTIME//[!0-9]/}"; }

# Seconds, whole or with a fraction ("2", "0.5"), in microseconds.
seconds_us() {
  local whole=${1%%.*} fraction=
  [[ $1 == *.* ]] && fraction=${1#*.}
  fraction=${fraction}000000
  echo $((10#${whole:-0} * 1000000 + 10#${fraction:0:6}))
}

# Runs COMMAND until it succeeds, every 50 ms, for at most SECONDS of wall-clock time; its
# last try starts before the deadline.
# Usage: poll SECONDS COMMAND [ARG...]
poll() {
  local deadline
  deadline=$(($(now_us) + $(seconds_us "$1")))
  shift
  until "$@"; do
    (($(now_us) < deadline)) || return 1
    sleep 0.05
  done
}

# The negation of COMMAND, for poll. Usage: not COMMAND [ARG...]
not() { ! "$@"; }

# A private folder for sockets, under /tmp: a Unix socket's path holds at most 108 bytes, and
# the clone and its build may lie at any depth. mktemp makes it the caller's alone (mode 700),
# under a name that nobody else can have planted; its name is letters and digits only.
short_folder() { mktemp -d /tmp/tolvanic.XXXXXXXX; }

xvfb_start() {
  local fd_file deadline
  XVFB_DIR=$(mktemp -d)
  XVFB_RUNTIME=$(short_folder)
  # The session's programs keep their settings, caches and sockets in its folders, not the
  # user's: openbox writes a log into the cache, Qt's file dialog its history into the config.
  mkdir -p "$XVFB_DIR/home" "$XVFB_DIR/config" "$XVFB_DIR/cache" "$XVFB_DIR/data"
  export HOME="$XVFB_DIR/home" XDG_CONFIG_HOME="$XVFB_DIR/config" XDG_CACHE_HOME="$XVFB_DIR/cache"
  export XDG_DATA_HOME="$XVFB_DIR/data" XDG_RUNTIME_DIR="$XVFB_RUNTIME"
  fd_file="$XVFB_DIR/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fd_file" >"$XVFB_DIR/xvfb.log" 2>&1 &
  XVFB_PID=$!
  deadline=$(($(now_us) + 10000000))
  until [ -s "$fd_file" ]; do
    if ! kill -0 "$XVFB_PID" 2>/dev/null || (($(now_us) > deadline)); then
      echo "Xvfb did not start"
      cat "$XVFB_DIR/xvfb.log"
      return 1
    fi
    sleep 0.05
  done
  export DISPLAY=":$(head -n1 "$fd_file")"
  # openbox runs its start-up command once it manages windows; its WM selection and
  # _NET_SUPPORTING_WM_CHECK come earlier, when a window mapped then may never be shown.
  # openbox splits the command at blanks: the file goes where the name has none.
  openbox --startup "touch $XVFB_RUNTIME/wm-ready" >"$XVFB_DIR/openbox.log" 2>&1 &
  OPENBOX_PID=$!
  deadline=$(($(now_us) + 20000000))
  until [ -e "$XVFB_RUNTIME/wm-ready" ]; do
    if ! kill -0 "$OPENBOX_PID" 2>/dev/null; then
      echo "openbox ended before it was ready; its log:"
      cat "$XVFB_DIR/openbox.log"
      return 1
    fi
    if (($(now_us) > deadline)); then
      echo "openbox was not ready within 20 s; its log:"
      cat "$XVFB_DIR/openbox.log"
      return 1
    fi
    sleep 0.05
  done
}

# Ends the session and removes its folder; the window manager's log is shown first when the
# script ends in failure, as nothing else could explain a window that never came.
xvfb_stop() {
  local status=$?
  [ -n "${APP_PID:-}" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "${OPENBOX_PID:-}" ] && kill "$OPENBOX_PID" 2>/dev/null || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  if [ "$status" -ne 0 ] && [ -s "${XVFB_DIR:-}/openbox.log" ]; then
    echo "openbox's log:"
    sed 's/^/  /' "$XVFB_DIR/openbox.log"
  fi
  rm -rf "${XVFB_DIR:-}" "${XVFB_RUNTIME:-}"
}

# The first window of the program that is mapped, by its WM class.
wait_for_window() {
  poll 10 visible_window --class "$1" && echo "$FOUND"
}
visible_window() {
  FOUND=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n1 || true)
  [ -n "$FOUND" ]
}

# A mapped window whose title matches the extended regex $1.
wait_for_window_named() {
  poll 10 window_named "$1" && echo "$FOUND"
}
window_named() {
  local id
  for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
    [[ $(x_text "$id" WM_NAME) =~ $1 ]] && { FOUND=$id; return 0; }
  done
  return 1
}

# Activates window $1 and waits until it has the keyboard focus, so that the keys sent next
# (by XTEST, with no --window: only those reach the window manager's bindings) go to it. The
# window manager may report the window active before the focus is there.
activate() {
  timeout 10 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
  poll 10 has_focus "$1"
}

has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# Waits up to $2 seconds until window $1 is no longer mapped.
wait_gone() { poll "$2" not_viewable "$1"; }
not_viewable() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'; }

# A text property of a window, without its type and quotes.
x_text() {
  xprop -id "$1" "$2" 2>/dev/null | sed -n 's/^[^=]*= "\(.*\)"$/\1/p'
}

# Waits up to $3 seconds until property $2 of window $1 matches the extended regex $4.
wait_for_text() {
  poll "$3" text_matches "$1" "$2" "$4" && return 0
  echo "  $2 is '$(x_text "$1" "$2")', wanted /$4/"
  return 1
}
text_matches() { [[ $(x_text "$1" "$2") =~ $3 ]]; }
