# shellcheck shell=bash
# Sourced by the benchmarks (bench/run.sh, bench/windows.sh): what they read of a process in
# /proc, the arithmetic of their figures, and the line of their table.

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
