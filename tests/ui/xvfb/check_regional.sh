#!/usr/bin/env bash
# The real program's regional texts, category by category: the clock in its title and the
# About box's memory figure, on X (Xvfb with openbox) and on Wayland (weston's headless backend).
# Usage: check_regional.sh PROGRAM
set -euo pipefail
here=$(realpath "$(dirname "$0")")
source "$here/session.sh"
on_own_bus "$0" "$@"
program=$(realpath "$1")
workdir=$(mktemp -d)
stop_all() {
  weston_stop
  xvfb_stop
  rm -rf "$workdir"
}
trap stop_all EXIT
xvfb_start

wayland=wayland-regional
check "weston is up" weston_start "$wayland" "$workdir"

# The weekday stays English whatever the locale.
german_clock='^[A-Z][a-z]+day: [0-9]{2}\.[0-9]{2}\.[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}$'
us_clock='^[A-Z][a-z]+day: [0-9]{1,2}/[0-9]{1,2}/[0-9]{2} [0-9]{1,2}:[0-9]{2}:[0-9]{2} [AP]M$'
german_memory='^[0-9]{1,3}(\.[0-9]{3})+ KB$'
us_memory='^[0-9]{1,3}(,[0-9]{3})+ KB$'

# The clock titles that reached the compositor, one a line.
wayland_clocks() {
  grep -o 'set_title("[A-Z][a-z]*day: [^"]*")' "$1" | sed 's/^set_title("\(.*\)")$/\1/' || true
}

has_clocks() { [ -n "$(wayland_clocks "$1")" ]; }

# Runs the program on `x` or `wayland` with the locale variables ENVIRONMENT alone, and checks
# its clock title against CLOCK and the About box's memory figure against MEMORY.
# Usage: run_in x|wayland ENVIRONMENT CLOCK MEMORY
run_in() {
  local where=$1 environment=$2 clock=$3 memory=$4 log="$workdir/$1.log" id="" titles="" figure
  local -a unset=(-u LC_ALL -u LC_TIME -u LC_NUMERIC -u LC_MESSAGES -u LANG -u LANGUAGE)
  echo "-- on $where with $environment"
  # shellcheck disable=SC2086 # the environment is a list of assignments
  if [ "$where" = x ]; then
    env "${unset[@]}" -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
      $environment "$program" >"$log" 2>&1 &
  else
    env "${unset[@]}" -u DISPLAY WAYLAND_DISPLAY="$wayland" QT_QPA_PLATFORM=wayland \
      WAYLAND_DEBUG=client QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
      $environment "$program" >"$log" 2>&1 &
  fi
  APP_PID=$!
  if [ "$where" = x ]; then
    id=$(wait_for_window tolvanic-stopwatch) || id=
    check "the window comes up" test -n "$id"
    [ -n "$id" ] && check "the clock title reads in the locale's time formats" \
      wait_for_text "$id" _NET_WM_NAME 5 "$clock"
  else
    poll 5 has_clocks "$log" || true
    titles=$(wayland_clocks "$log")
    echo "  clock titles: $(tr '\n' '|' <<<"$titles")"
    check "the clock title reaches the compositor" test -n "$titles"
    check "every clock title reads in the locale's time formats" \
      test -z "$(grep -Ev "$clock" <<<"$titles")"
  fi
  figure=$(/usr/bin/python3 "$here/atspi.py" about-memory | sed -n 's/^memory //p') || true
  echo "  memory figure: '$figure'"
  check "the memory figure is grouped by the locale's thousands separator" \
    grep -Eq "$memory" <<<"$figure"
  kill "$APP_PID" 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=
}

for where in x wayland; do
  run_in "$where" "LANG=de_DE.UTF-8 LC_MESSAGES=C" "$german_clock" "$german_memory"
  run_in "$where" "LANG=C LC_TIME=de_DE.UTF-8 LC_NUMERIC=de_DE.UTF-8" "$german_clock" "$german_memory"
done
run_in x "LC_ALL=en_US.UTF-8 LC_TIME=de_DE.UTF-8 LC_NUMERIC=de_DE.UTF-8" "$us_clock" "$us_memory"

report
