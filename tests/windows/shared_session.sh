#!/usr/bin/env bash
# The session the Qt Test cases share under Wine, as CTest's fixture: `start` brings up Xvfb
# with openbox and a fresh Wine prefix with its server, `stop` ends them and removes their
# folder. That folder is in /tmp, whatever the path of the build: the Wine server's socket is
# made under it, and a Unix socket's path holds at most 108 bytes. LINK, in the build folder,
# points at it; wine_run.sh reads the session's variables from LINK/environment.
# Usage: shared_session.sh start LINK [DLL folder ...] | shared_session.sh stop LINK
set -euo pipefail
here=$(dirname "$0")
source "$here/../ui/xvfb/session.sh"
source "$here/session.sh"
if [ $# -lt 2 ] || [[ $1 != start && $1 != stop ]]; then
  echo "usage: $0 start|stop LINK [DLL folder ...]" >&2
  exit 2
fi
command=$1 link=$2
shift 2
saved=(DISPLAY HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_RUNTIME_DIR TMPDIR
  WINEPREFIX WINEARCH WINEDEBUG WINEDLLOVERRIDES WINEPATH XVFB_PID OPENBOX_PID XVFB_RUNTIME)

# Whether process $1 is still the program $2 that the session started. A zombie has ended:
# it waits only for init, which may reap it seconds later.
running() {
  local state name
  read -r state name <<<"$(ps -o stat=,comm= -p "$1" 2>/dev/null)"
  [[ $state != Z* ]] && [ "$name" = "$2" ]
}

# Ends the session LINK points at, or the one this shell started, and removes its folder.
stop() {
  [ -L "$link" ] || return 0
  local session pid
  session=$(readlink "$link")
  # A link left from before a restart may lead to a name in /tmp that someone else has made
  # since: only a folder of our own is the session's, to read and to remove.
  if [ -L "$session" ] || [ ! -d "$session" ] || [ ! -O "$session" ]; then
    rm -f "$link"
    return 0
  fi
  [ ! -f "$session/environment" ] || source "$session/environment"
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    "${WINE%/*}/wineserver" -k 2>/dev/null || true
    "${WINE%/*}/wineserver" -w
  fi
  for pid in "${OPENBOX_PID:-}:openbox" "${XVFB_PID:-}:Xvfb"; do
    if [ -n "${pid%:*}" ] && running "${pid%:*}" "${pid#*:}"; then
      kill "${pid%:*}"
      poll 10 not running "${pid%:*}" "${pid#*:}"
    fi
  done
  rm -rf "$session" "${XVFB_RUNTIME:-}"
  rm -f "$link"
}

# On failure, the logs of what did not come up, then the session ends.
failed() {
  local log
  for log in "${WINE_DIR:-/nonexistent}"/*.log; do
    [ ! -s "$log" ] || { echo "${log##*/}:"; sed 's/^/  /' "$log"; }
  done
  stop
}

start() {
  (stop) # what an interrupted run left
  local session var
  session=$(mktemp -d /tmp/tolvanic-wine.XXXXXX)
  ln -s "$session" "$link"
  trap '[ $? -eq 0 ] || failed' EXIT
  # The X session's folder and the prefix's are made in TMPDIR, and so is the Wine server's.
  export TMPDIR=$session
  xvfb_start
  wine_start "$@"
  # A server that stays until stop, with the Windows system processes (services and device
  # drivers) that wineboot starts under it now: they write to the session's logs, so none of
  # them holds a test's output open until the session ends, and every test finds them ready.
  "${WINE%/*}/wineserver" -p </dev/null >"$WINE_DIR/wineserver.log" 2>&1
  "$WINE" wineboot </dev/null >>"$WINE_DIR/wineboot.log" 2>&1
  for var in "${saved[@]}"; do
    printf 'export %s=%q\n' "$var" "${!var}"
  done >"$session/environment"
}

"$command" "$@"
