# Sourced by the tools in shell, the screenshot and the benchmarks: the way into a private X
# server with a window manager (the checks' own, tests/harness), and small helpers to read what
# the program shows there. Every wait polls for its event under a deadline of wall-clock time,
# so a loaded machine makes it slower, never wrong.
set -euo pipefail

# Runs SCRIPT again, with its arguments, in an X session of its own (Xvfb with openbox, and
# home, config and cache folders of the session's, not the user's), unless it is in one
# already; the session ends with the script, and its status is the script's. From the clone.
# Usage: in_x_session SCRIPT [ARG...]
in_x_session() {
  [ -z "${TOLVANIC_IN_X_SESSION:-}" ] || return 0
  TOLVANIC_IN_X_SESSION=1 PYTHONPATH="$PWD/tests" exec /usr/bin/python3 -B -m harness.session "$@"
}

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
