#!/usr/bin/env bash
# The saver's display costs beside the least an SDL2 program needs for the
# same bounce (bench/sdl_bounce_baseline.cpp: a 369x361 picture moved every
# 100 ms, only the changed rectangles presented), each on an Xvfb of its own
# of the same size, run at the same time: processor time over SECONDS (20)
# of bouncing after the title, and the peak resident size.
#
#   bench/display.sh [WxH ...]      default: 1024x768 1920x1080
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
seconds=${SECONDS_OF_BOUNCING:-20}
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

# User plus system time of a process, in clock ticks.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
peak_kb() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }

hz=$(getconf CLK_TCK)
printf '%-10s %-10s %12s %12s\n' size program "CPU %" "peak RSS MB"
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
    --duration $((seconds + 10)) >/dev/null 2>&1 &
  base=$!
  pids+=($base)
  # Past the saver's three seconds of title.
  sleep 4
  s0=$(ticks $saver) b0=$(ticks $base)
  sleep "$seconds"
  s1=$(ticks $saver) b1=$(ticks $base)
  for pair in "brivel:$saver:$s0:$s1" "baseline:$base:$b0:$b1"; do
    IFS=: read -r name pid t0 t1 <<<"$pair"
    awk -v n="$name" -v s="$size" -v t=$((t1 - t0)) -v hz="$hz" -v secs="$seconds" -v kb="$(peak_kb "$pid")" \
      'BEGIN { printf "%-10s %-10s %12.2f %12.1f\n", s, n, 100 * t / hz / secs, kb / 1024 }'
  done
  kill "$saver" "$base" 2>/dev/null || true
  wait "$saver" "$base" 2>/dev/null || true
done
