# shellcheck shell=bash
# Sourced by the benchmarks (bench/run.sh, bench/windows.sh): what they read of a process in
# /proc, the arithmetic of their figures, the line of their table, the start-up figure and the
# figures of counting.
# The sourcing script defines launch PROGRAM (starts it, sets APP_PID) and class_of PROGRAM (its
# windows' class), and sets $ours and $baseline.

calc() { awk "BEGIN { print ($1) }"; }

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

threads_sum() { # pid field: a field of /proc/PID/task/*/status, summed over threads
  cat /proc/"$1"/task/*/status | awk -v f="$2:" '$1 == f { s += $2 } END { print s }'
}

# CPU time of every thread in nanoseconds from the scheduler, finer than the clock ticks of
# /proc/PID/stat, which would count a quiet process in hundredths of a second.
cpu_seconds() {
  cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { printf "%.4f\n", s / 1e9 }'
}

# Peak RSS and PSS of a process, in MB.
peak_rss_mb() { awk '/^VmHWM:/ { print $2 / 1024 }' /proc/"$1"/status; }
pss_mb() { awk '/^Pss:/ { print $2 / 1024 }' /proc/"$1"/smaps_rollup; }

row() { # figure ours baseline goal-ratio
  local ratio verdict
  ratio=$(calc "$2 / $3")
  verdict=$(calc "$ratio <= $4")
  printf '| %-34s | %9.3f | %9.3f | %5.2f | ≤ %4.2f× | %s |\n' "$1" "$2" "$3" "$ratio" "$4" \
    "$([ "$verdict" = 1 ] && echo met || echo MISSED)"
}

# Of each process given, already counting: peak RSS and PSS (MB) after 10 s, then CPU seconds
# and voluntary context switches per second over 60 s; a line each, in their order. They count
# at the same time, so that the load elsewhere on the machine falls on all alike.
counting_figures() { # pid...
  local pids=("$@") c0=() s0=() pid i
  sleep 9
  for pid in "${pids[@]}"; do
    c0+=("$(cpu_seconds "$pid")") s0+=("$(threads_sum "$pid" voluntary_ctxt_switches)")
  done
  sleep 60
  for i in "${!pids[@]}"; do
    pid=${pids[$i]}
    echo "$(peak_rss_mb "$pid")" "$(pss_mb "$pid")" \
      "$(calc "$(cpu_seconds "$pid") - ${c0[$i]}")" \
      "$(calc "($(threads_sum "$pid" voluntary_ctxt_switches) - ${s0[$i]}) / 60")"
  done
}

start_app() { # program -> APP_PID, APP_WINDOW
  launch "$1"
  APP_WINDOW=$(wait_for_window "$(class_of "$1")")
}
stop_app() {
  [ -n "${APP_PID:-}" ] || return 0
  kill "$APP_PID" 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=
}
APP_PIDS=()
stop_all() {
  stop_app
  for APP_PID in "${APP_PIDS[@]}"; do stop_app; done
  APP_PIDS=()
}

# Seconds from launch to the window being mapped, and CPU seconds the process has used by
# then: medians of $runs launches of each, taking turns (ours, the baseline, ours, …), so that
# a burst of load elsewhere on the machine falls on both alike, after a first launch of each
# that is not counted.
runs=15
startup() {
  local program class t0 t1 cpu run times_ours=() times_base=() cpu_ours=() cpu_base=()
  for run in $(seq 0 "$runs"); do
    for program in "$ours" "$baseline"; do
      class=$(class_of "$program")
      t0=$(date +%s.%N)
      launch "$program"
      until xdotool search --onlyvisible --class "$class" >/dev/null 2>&1; do sleep 0.002; done
      t1=$(date +%s.%N)
      cpu=$(cpu_seconds "$APP_PID")
      stop_app
      [ "$run" -gt 0 ] || continue
      if [ "$program" = "$ours" ]; then
        times_ours+=("$(calc "$t1 - $t0")") cpu_ours+=("$cpu")
      else
        times_base+=("$(calc "$t1 - $t0")") cpu_base+=("$cpu")
      fi
    done
  done
  echo "$(median "${times_ours[@]}") $(median "${cpu_ours[@]}")" \
    "$(median "${times_base[@]}") $(median "${cpu_base[@]}")"
}
