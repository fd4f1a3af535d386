# What the benchmarks read of a running process from /proc, in bash
# functions for them to source (bench/display.sh, bench/wayland.sh).

# The time on a processor of every thread of a process, in nanoseconds
# (finer than the clock ticks of its stat file, which at these loads come
# to a handful a second).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{t += $1} END {printf "%.0f\n", t}'; }
peak_kb() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }
# Voluntary and involuntary context switches of every thread of a process
# (/proc/PID/status counts the first thread's alone).
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^voluntary_ctxt_switches:/ {v += $2} /^nonvoluntary_ctxt_switches:/ {n += $2} END {print v + 0, n + 0}'
}
