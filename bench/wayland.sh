#!/usr/bin/env bash
# The saver as a Wayland session lock beside the least a locker needs
# (lock-baseline of the shared tools: one wl_shm surface per output, a
# small rectangle moved at 10 fps), each under a headless sway of its own
# (HEADLESS-1 at 1024x768 over a green desktop):
#  - start: both run with WAYLAND_DEBUG=1, whose every line carries the
#    time of the wall clock (CLOCK_REALTIME in microseconds, modulo 2^32,
#    printed as milliseconds): from the exec (taken just before it on the
#    same clock) to the compositor's `locked` event as the program read it
#    and to the commit of the first picture (ours: the title, the last
#    commit before the first pause of a second, as the title stays three;
#    the peer: its first frame). The debug output costs both alike.
#    Screenshots in a loop check that the picture is really shown (the
#    title exactly as the headless display draws it; the peer: anything but
#    black) and give the time they saw it cover the output and show it
#    (grim: a time includes up to one picture's time, shown as "a
#    picture"). The median of START_RUNS (5) runs, each on a fresh
#    compositor;
#  - bouncing, both at once: processor time over SECONDS_OF_BOUNCING (20)
#    after the title, context switches, peak resident size, and each
#    compositor's processor time for the same seconds;
#  - the ratios against their limits: the first picture committed at most
#    1.5 times the peer's, processor time 1.2 times, peak resident size
#    1.5 times. The script fails when one is over.
# Without a sway that offers ext-session-lock-v1, grim, or the shared tools
# it says so in one line and ends.
#
#   bench/wayland.sh
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${SECONDS_OF_BOUNCING:-20}
runs=${START_RUNS:-5}
shared=$(pwd)/../shared/tools/wayland

skip() { echo "bench/wayland.sh: skipped: $*"; exit 0; }
prefix=/opt/brivel-test-sway
if [ -x "$prefix/bin/sway" ]; then
  sway=$prefix/bin/sway swaymsg=$prefix/bin/swaymsg libdir=$prefix/lib/x86_64-linux-gnu
elif command -v sway >/dev/null && command -v swaymsg >/dev/null &&
  sway --version | awk '{split($3, v, "."); exit !(v[1] > 1 || (v[1] == 1 && v[2] >= 8))}'; then
  sway=$(command -v sway) swaymsg=$(command -v swaymsg) libdir=
else
  skip "no sway with ext-session-lock-v1 (run ../shared/tools/test-compositor.sh as root)"
fi
command -v grim >/dev/null || skip "grim is not installed (the setup script installs it)"
[ -f "$shared/build.sh" ] || skip "the peer locker is missing ($shared/build.sh)"

bash scripts/build.sh >/dev/null
# cpu_ns, peak_kb and switches of a process.
source bench/proc_figures.sh

work=$(mktemp -d)
groups=()
cleanup() {
  for g in "${groups[@]}"; do kill -KILL -- "-$g" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

sh "$shared/build.sh" "$work/tools" >/dev/null
peer=$work/tools/lock-baseline
c++ -O2 -std=c++20 bench/wayland_probe.cpp -lpng -o "$work/wayland_probe"

# The title as the headless display draws it at the output's size.
mkdir -p "$work/headless"
echo "snapshot $work/title.png" >"$work/headless/script"
BRIVEL_DISPLAY=headless BRIVEL_SCREEN=1024x768 BRIVEL_SCRIPT=$work/headless/script \
  BRIVEL_WINDIR=$work/headless XDG_RUNTIME_DIR=$work/headless ./build/brivel /s 2>/dev/null || true
[ -s "$work/title.png" ] || { echo "bench/wayland.sh: the headless run drew no title" >&2; exit 1; }

# A fresh sway on its own runtime directory $work/$1, in a session of its
# own (so that its group goes with it, swaybg included); leaves its process
# id in $sway_pid and the environment of its clients in $client_env.
start_sway() {
  local rt=$work/$1
  rm -rf "$rt"
  mkdir -m 700 "$rt"
  printf 'output HEADLESS-1 resolution 1024x768 position 0 0\noutput * bg #00ff00 solid_color\n' >"$rt/config"
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$rt" LD_LIBRARY_PATH="$libdir" WLR_BACKENDS=headless \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman setsid "$sway" -c "$rt/config" >"$rt/log" 2>&1 </dev/null &
  sway_pid=$!
  disown
  groups+=("$sway_pid")
  local socket= display= seen= _
  for _ in $(seq 500); do
    socket=$(ls "$rt"/sway-ipc.*.sock 2>/dev/null | head -1) || true
    display=$(cd "$rt" && ls wayland-? 2>/dev/null | head -1) || true
    [ -n "$socket" ] && [ -n "$display" ] && XDG_RUNTIME_DIR=$rt "$swaymsg" -s "$socket" -t get_version \
      >/dev/null 2>&1 && break
    sleep 0.01
  done
  client_env=(env -u DISPLAY XDG_RUNTIME_DIR="$rt" WAYLAND_DISPLAY="$display")
  # The desktop painted before a locker starts.
  for _ in $(seq 200); do
    read -r seen _ _ < <("${client_env[@]}" "$work/wayland_probe" HEADLESS-1 - "$(date +%s%N)" 1)
    [ "$seen" = - ] && return 0
    sleep 0.01
  done
  echo "bench/wayland.sh: sway did not show its desktop: $(cat "$rt/log")" >&2
  exit 1
}
stop_group() { kill -KILL -- "-$1" 2>/dev/null || true; }

# The milliseconds from START_NS (CLOCK_REALTIME) to the times of
# WAYLAND_DEBUG lines (microseconds modulo 2^32): of the first `locked`
# event, and of the first commit (the peer's first frame) or the last one
# before the first pause of a second or more, or the end of the log
# (our title).
debug_times() {
  local log=$1 start_ns=$2 which=$3
  awk -v t0=$(((start_ns / 1000) % 4294967296)) -v which="$which" '
    function ms(line,   v) { v = substr(line, 2, index(line, "]") - 2); v = int(v * 1000 + 0.5) - t0
      if (v < 0) v += 4294967296; return v / 1000 }
    /^\[ *[0-9]+\.[0-9]+\]/ {
      t = ms($0)
      if (locked == "" && / ext_session_lock_v1@[0-9]+\.locked\(\)/) locked = t
      if (/ -> wl_surface@[0-9]+\.commit\(\)/) {
        if (which == "first" && frame == "") frame = t
        if (which == "before-pause" && frame == "") last = t
      }
      if (which == "before-pause" && frame == "" && last != "" && t - last >= 1000) frame = last
    }
    # Nothing came after the title: its commit was the last.
    END { if (which == "before-pause" && frame == "") frame = last
      printf "%s %s\n", locked == "" ? "-" : sprintf("%.1f", locked), frame == "" ? "-" : sprintf("%.1f", frame) }' "$log"
}

# A locker on a fresh sway, once: the times the probe saw it cover the
# output and show its picture, and from its debug output the times it was
# locked and committed its first picture, in $run.
start_once() {
  local who=$1 rt=$work/start-$1
  start_sway "start-$who"
  local s=$sway_pid t0 pid
  mkdir -p "$rt/windows"
  t0=$(date +%s%N)
  if [ "$who" = brivel ]; then
    "${client_env[@]}" WAYLAND_DEBUG=1 BRIVEL_WINDIR="$rt/windows" setsid ./build/brivel /s 2>"$rt/err" &
  else
    "${client_env[@]}" WAYLAND_DEBUG=1 setsid "$peer" --word open 2>"$rt/err" &
  fi
  pid=$!
  disown
  groups+=("$pid")
  local ref=$work/title.png
  [ "$who" = brivel ] || ref=-
  local covered shown shot locked frame
  read -r covered shown _ shot < <("${client_env[@]}" "$work/wayland_probe" HEADLESS-1 "$ref" "$t0" 10000)
  if [ "$who" = brivel ]; then
    # The title stays three seconds: a pause after it shows.
    sleep 1.2
    read -r locked frame < <(debug_times "$rt/err" "$t0" before-pause)
  else
    read -r locked frame < <(debug_times "$rt/err" "$t0" first)
  fi
  stop_group "$pid"
  stop_group "$s"
  run="$covered $shown $locked $frame $shot"
}
median() { tr ' ' '\n' | sort -n | awk '$1 != "" && $1 != "-" {v[++n] = $1} END {print n ? v[int((n + 1) / 2)] : "-"}'; }

declare -A covered shown locked frame shot
for who in brivel peer; do covered[$who]= shown[$who]= locked[$who]= frame[$who]= shot[$who]=; done
for _ in $(seq "$runs"); do
  for who in brivel peer; do
    start_once "$who"
    read -r c s l f g <<<"$run"
    covered[$who]+=" $c" shown[$who]+=" $s" locked[$who]+=" $l" frame[$who]+=" $f" shot[$who]+=" $g"
  done
done
printf '%-8s %12s %24s %14s %20s %16s   (median of %d)\n' program "locked (ms)" "first picture sent (ms)" \
  "covered (ms)" "picture seen (ms)" "a picture (ms)" "$runs"
for who in brivel peer; do
  printf '%-8s %12s %24s %14s %20s %16s\n' "$who" "$(median <<<"${locked[$who]}")" "$(median <<<"${frame[$who]}")" \
    "$(median <<<"${covered[$who]}")" "$(median <<<"${shown[$who]}")" "$(median <<<"${shot[$who]}")"
done
ours_frame=$(median <<<"${frame[brivel]}")
peer_frame=$(median <<<"${frame[peer]}")

# Both bouncing at once, each on its own compositor.
start_sway bounce-brivel
sway_ours=$sway_pid
env_ours=("${client_env[@]}")
start_sway bounce-peer
sway_peer=$sway_pid
mkdir -p "$work/bounce-brivel/windows"
"${env_ours[@]}" BRIVEL_WINDIR="$work/bounce-brivel/windows" setsid ./build/brivel /s 2>"$work/bounce.err" &
ours=$!
disown
groups+=("$ours")
"${client_env[@]}" setsid "$peer" --word open 2>/dev/null &
base=$!
disown
groups+=("$base")
# Past the saver's three seconds of title.
sleep 4
if ! kill -0 "$ours" 2>/dev/null; then
  echo "bench/wayland.sh: brivel ended while bouncing: $(cat "$work/bounce.err")" >&2
  exit 1
fi
o0=$(cpu_ns $ours) b0=$(cpu_ns $base) so0=$(cpu_ns $sway_ours) sp0=$(cpu_ns $sway_peer)
read -r ov0 on0 < <(switches $ours)
read -r bv0 bn0 < <(switches $base)
sleep "$seconds"
o1=$(cpu_ns $ours) b1=$(cpu_ns $base) so1=$(cpu_ns $sway_ours) sp1=$(cpu_ns $sway_peer)
read -r ov1 on1 < <(switches $ours)
read -r bv1 bn1 < <(switches $base)
printf '%-8s %8s %10s %10s %12s %14s   (%d s of bouncing)\n' program "CPU %" "vol cs/s" "invol cs/s" \
  "peak RSS MB" "its sway CPU %" "$seconds"
for row in "brivel:$ours:$o0:$o1:$ov0:$ov1:$on0:$on1:$so0:$so1" "peer:$base:$b0:$b1:$bv0:$bv1:$bn0:$bn1:$sp0:$sp1"; do
  IFS=: read -r name pid t0 t1 v0 v1 n0 n1 c0 c1 <<<"$row"
  awk -v n="$name" -v t=$((t1 - t0)) -v secs="$seconds" -v kb="$(peak_kb "$pid")" -v v=$((v1 - v0)) \
    -v nv=$((n1 - n0)) -v c=$((c1 - c0)) \
    'BEGIN { printf "%-8s %8.3f %10.1f %10.1f %12.1f %14.3f\n", n, 100 * t / 1e9 / secs, v / secs, nv / secs, kb / 1024, 100 * c / 1e9 / secs }'
done

# The ratios, ours over the peer's, against their limits.
over=0
ratio() {
  local what=$1 ours=$2 theirs=$3 limit=$4
  if [ "$ours" = - ] || [ "$theirs" = - ]; then
    echo "ratio  $what: not measured (brivel $ours, peer $theirs)"
    over=1
    return
  fi
  awk -v w="$what" -v a="$ours" -v b="$theirs" -v l="$limit" 'BEGIN {
    r = b > 0 ? a / b : (a > 0 ? 1e9 : 1)
    printf "ratio  %-22s %6.2f  (limit %.1f) %s\n", w, r, l, r <= l ? "within" : "OVER"
    exit r > l }' || over=1
}
ratio "first picture sent" "$ours_frame" "$peer_frame" 1.5
ratio "processor time" $((o1 - o0)) $((b1 - b0)) 1.2
ratio "peak resident size" "$(peak_kb $ours)" "$(peak_kb $base)" 1.5
exit "$over"
