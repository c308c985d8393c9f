#!/usr/bin/env bash
# The Windows side of the benchmark: the cross-built stopwatch against the same minimal Qt 6
# Widgets program as on Linux (bench/baseline/), cross-built with the same Qt for Windows, both
# under Wine in one prefix whose server stays up throughout (the Qt Test cases' session,
# tests/windows/shared_session.py: Xvfb, openbox, `wineserver -p`), so that neither pays for
# starting the server or Wine's system processes. Under Wine a window maps as an X window, which
# the X tools of the Linux side see.
# Usage: bench/windows.sh, or bench/run.sh --windows  (about three minutes; on an idle machine)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/windows.sh setup build package >/dev/null
cached() { sed -n "s/^$1:[A-Z]*=//p" build-windows/CMakeCache.txt; }
qt=$(cached CMAKE_PREFIX_PATH)
IFS=';' read -r -a runtime_folders <<<"$(cached TOLVANIC_WINDOWS_RUNTIME_FOLDERS)"
cmake -S bench/baseline -B build-bench/baseline-windows -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_PREFIX_PATH="$qt" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >/dev/null
cmake --build build-bench/baseline-windows >/dev/null
# Ours as the zip has it, and the baseline in a folder like it: the same DLLs and plugins, hard
# links of the zip's, and the program stripped as the package strips ours. Wine reads the whole
# of a program into memory, debugging information too, which would otherwise count as its size.
stage=$(cached TOLVANIC_WINDOWS_STAGE)
baseline_stage=$root/build-bench/baseline-windows/stage
rm -rf "$baseline_stage"
cp -al "$stage" "$baseline_stage"
rm "$baseline_stage/tolvanic-stopwatch.exe"
"$(cached CMAKE_STRIP)" --strip-unneeded -o "$baseline_stage/qt-baseline.exe" \
  build-bench/baseline-windows/qt-baseline.exe
ours=$stage/tolvanic-stopwatch.exe
baseline=$baseline_stage/qt-baseline.exe
wine=${TOLVANIC_WINE:-/usr/lib/wine/wine64}

source scripts/x_tools.sh
source bench/measures.sh
export LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8
session=$root/build-bench/wine-session
PYTHONPATH="$root/tests" /usr/bin/python3 -B tests/windows/shared_session.py start "$session" "$qt/bin" \
  "${runtime_folders[@]}" >/dev/null
trap 'stop_all; PYTHONPATH="$root/tests" /usr/bin/python3 -B "$root/tests/windows/shared_session.py" stop "$session"' EXIT
source "$session/environment"
cd "$TMPDIR"

# `wine program.exe` becomes the Windows process itself: its PID is the one /proc shows.
launch() { "$wine" "$1" >/dev/null 2>&1 & APP_PID=$!; }
class_of() { basename "$1"; }

# Whether the stopwatch shows a count of at least a minute: in the caption of a window of its
# own, else in the main window's while minimized, as Windows shows the application's title.
counted_a_minute() { # main-window
  local pattern='^Elapsed: 00:0[1-9]:[0-9]{2}$' id
  for id in $(xdotool search --class "$(class_of "$ours")" 2>/dev/null); do
    [[ $(x_text "$id" WM_NAME) =~ $pattern ]] && return 0
  done
  xdotool windowminimize "$1"
  wait_for_text "$1" WM_NAME 3 "$pattern" >/dev/null
}

# The counting figures (counting_figures) of ours, then of the baseline. All of it is the Linux
# side of the Wine process: Wine's working set of a process is its resident set as Linux counts
# it, and reading /proc needs no Windows program beside them that would take a share of the
# same server.
footprint() {
  local pids=() main
  start_app "$ours"
  main=$APP_WINDOW
  activate "$main"
  xdotool key s
  pids+=("$APP_PID")
  start_app "$baseline"
  pids+=("$APP_PID")
  APP_PID=
  APP_PIDS=("${pids[@]}")
  counting_figures "${pids[@]}"
  counted_a_minute "$main" || { echo "the stopwatch did not count" >&2; exit 1; }
  stop_all
}

echo "start-up ($((2 * runs + 2)) launches) ..." >&2
read -r startup_ours atmap_ours startup_base atmap_base <<<"$(startup)"
echo "footprint and CPU (70 s) ..." >&2
footprint >"$TMPDIR/footprint"
{
  read -r rss_ours pss_ours cpu_ours csw_ours
  read -r rss_base pss_base cpu_base csw_base
} <"$TMPDIR/footprint"

echo
echo "Run of $(date -u +%Y-%m-%d) on $(nproc) cores, $("$wine" --version 2>/dev/null || echo Wine)" \
  "in one prefix with its server kept up, Xvfb + openbox"
echo
echo '| figure | ours | same-work Qt 6 | ratio | goal | |'
echo '|---|---|---|---|---|---|'
row "launch to window mapped (s)" "$startup_ours" "$startup_base" 1.10
row "CPU used by the time it maps (s)" "$atmap_ours" "$atmap_base" 1.10
row "peak RSS after 10 s (MB)" "$rss_ours" "$rss_base" 1.10
row "PSS after 10 s (MB)" "$pss_ours" "$pss_base" 1.10
row "CPU over 60 s counting (s)" "$cpu_ours" "$cpu_base" 1.10
row "voluntary context switches per s" "$csw_ours" "$csw_base" 1.10
