#!/usr/bin/env bash
# The saver's display costs beside the least an SDL2 program needs for the
# same bounce (bench/sdl_bounce_baseline.cpp: a 369x361 picture moved every
# 100 ms, only the changed rectangles presented), each on an Xvfb of its own
# of the same size, run at the same time: processor time, voluntary and
# involuntary context switches per second (summed over the threads) over
# SECONDS_OF_BOUNCING (20) of bouncing after the title, and the peak
# resident size. With SYSCALL_SECONDS (e.g. 10) and strace installed, the
# system calls of each are then counted for that long (strace -c -f), and
# the busiest are shown.
#
#   bench/display.sh [WxH ...]      default: 1024x768 1920x1080
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
seconds=${SECONDS_OF_BOUNCING:-20}
syscall_seconds=${SYSCALL_SECONDS:-0}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1024x768 1920x1080)

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A free display: Xvfb picks one and writes its number; the display's name
# is left in $display (not echoed: a command substitution would keep the
# server's process id from the cleanup).
start_xvfb() {
  local size=$1 fifo=$work/fd.$RANDOM
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  pids+=($!)
  local n
  read -r n <"$fifo"
  display=":$n"
}

# cpu_ns, peak_kb and switches of a process.
source bench/proc_figures.sh
# The system calls of a process and its threads for $syscall_seconds: the
# total and the busiest few.
syscalls() {
  local name=$1 pid=$2 out=$work/strace.$1
  timeout -s INT "$syscall_seconds" strace -c -f -q -p "$pid" -o "$out" 2>/dev/null || true
  awk -v n="$name" -v secs="$syscall_seconds" '
    $1 ~ /^-+$/ { rule++; next }
    rule == 1 && NF >= 5 { calls[$NF] = $4 }
    rule == 2 { total = $4 }
    END {
      line = ""
      m = 0
      for (c in calls) order[++m] = c
      for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++)
        if (calls[order[j]] + 0 > calls[order[i]] + 0) { t = order[i]; order[i] = order[j]; order[j] = t }
      for (i = 1; i <= m && i <= 6; i++) line = line " " order[i] "=" calls[order[i]]
      printf "  %-10s %d calls in %d s:%s\n", n, total, secs, line
    }' "$out"
}

printf '%-10s %-10s %8s %10s %10s %12s\n' size program "CPU %" "vol cs/s" "invol cs/s" "peak RSS MB"
for size in "${sizes[@]}"; do
  start_xvfb "$size"
  d1=$display
  start_xvfb "$size"
  d2=$display
  mkdir -p "$work/windir"
  DISPLAY=$d1 BRIVEL_WINDIR=$work/windir XDG_RUNTIME_DIR=$work ./build/brivel /s >/dev/null 2>&1 &
  saver=$!
  pids+=($saver)
  DISPLAY=$d2 SDL_FRAMEBUFFER_ACCELERATION=0 ./build/bench/sdl_bounce_baseline --mode rects --keep \
    --duration $((seconds + syscall_seconds + 10)) >/dev/null 2>&1 &
  base=$!
  pids+=($base)
  # Past the saver's three seconds of title.
  sleep 4
  s0=$(cpu_ns $saver) b0=$(cpu_ns $base)
  read -r sv0 sn0 < <(switches $saver)
  read -r bv0 bn0 < <(switches $base)
  sleep "$seconds"
  s1=$(cpu_ns $saver) b1=$(cpu_ns $base)
  read -r sv1 sn1 < <(switches $saver)
  read -r bv1 bn1 < <(switches $base)
  for row in "brivel:$saver:$s0:$s1:$sv0:$sv1:$sn0:$sn1" "baseline:$base:$b0:$b1:$bv0:$bv1:$bn0:$bn1"; do
    IFS=: read -r name pid t0 t1 v0 v1 n0 n1 <<<"$row"
    awk -v n="$name" -v s="$size" -v t=$((t1 - t0)) -v secs="$seconds" -v kb="$(peak_kb "$pid")" \
      -v v=$((v1 - v0)) -v nv=$((n1 - n0)) \
      'BEGIN { printf "%-10s %-10s %8.3f %10.1f %10.1f %12.1f\n", s, n, 100 * t / 1e9 / secs, v / secs, nv / secs, kb / 1024 }'
  done
  if [ "$syscall_seconds" -gt 0 ] && command -v strace >/dev/null; then
    # Both at once, so that each has the same time of the machine.
    syscalls brivel $saver >"$work/calls.brivel" &
    c1=$!
    syscalls baseline $base >"$work/calls.baseline" &
    c2=$!
    wait $c1 $c2 || true
    cat "$work/calls.brivel" "$work/calls.baseline"
  fi
  kill "$saver" "$base" 2>/dev/null || true
  wait "$saver" "$base" 2>/dev/null || true
done
