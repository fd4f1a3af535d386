#!/usr/bin/env bash
# Two lockers at once: `brivel-desktop watch` and `xss-lock -- i3lock -n`
# on the same private Xvfb (1024x768), both started by the X server's saver
# at the same idle timeout (our ScreenSaveTimeOut and `xset s` both at
# IDLE_DELAY seconds, 5). Once both lock, after SETTLE seconds (2), the
# processor time of each process is read over SPAN seconds (5): the
# watcher, its saver (build/brivel /s), i3lock, xss-lock and the X server.
# Two ways for each of REPEATS runs (5), each with a fresh server and fresh
# lockers: both at the idle timeout (whichever grabs first wins; i3lock
# ends when it cannot grab), and i3lock first (at the session's Lock signal
# from the stand-in of logind, as `loginctl lock-session` sends it) with
# ours 0.3 s after (`xset s activate`), i3lock holding the grabs; and the
# same with `brivel /s` run alone in the place of the watcher.
# min/median/max of the share of one processor, of the runs in which both
# still ran; the window on top at the end of each run, and what the
# watcher said.
#
#   bench/rival.sh [BUILD_DIR]      default: build/, built first
# Packages it needs (i3lock, xss-lock, x11-xserver-utils, dbus-daemon,
# python3-dbusmock, x11-utils) are installed when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
repeats=${REPEATS:-5}
delay=${IDLE_DELAY:-5}
settle=${SETTLE:-2}
span=${SPAN:-5}
[ -n "${1:-}" ] || bash scripts/build.sh >/dev/null
build=$(cd "${1:-build}" && pwd)

source bench/packages.sh
need_commands i3lock:i3lock xss-lock:xss-lock xset:x11-xserver-utils dbus-daemon:dbus-daemon xwininfo:x11-utils
need_python dbusmock:python3-dbusmock
install_needed

work=$(mktemp -d)
chmod 755 "$work"
pids=()
run_pids=()
# The run's processes, the X server last: the lockers end before it.
end_run() {
  local i
  for ((i = ${#run_pids[@]} - 1; i >= 0; i--)); do
    kill "${run_pids[i]}" 2>/dev/null || true
    wait "${run_pids[i]}" 2>/dev/null || true
  done
  run_pids=()
}
cleanup() {
  end_run
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

source bench/proc_figures.sh
source bench/logind_stub.sh
start_logind_stub "$work"
unset DBUS_SESSION_BUS_ADDRESS

children() { { cat /proc/"$1"/task/*/children 2>/dev/null || true; } | awk '{print $1; exit}'; }
# min/median/max of the numbers on stdin, one a line.
spread() { sort -n | awk '{v[NR] = $1} END {if (NR) printf "%s/%s/%s", v[1], v[int((NR + 1) / 2)], v[NR]; else printf "none"}'; }

windir=$work/windows
mkdir -p "$windir" "$work/runtime" && chmod 700 "$work/runtime"
printf '[windows]\nScreenSaveActive=1\nScreenSaveTimeOut=%s\n' "$delay" >"$windir/win.ini"
printf '[boot]\nSCRNSAVE.EXE=%s\n' "$build/brivel" >"$windir/system.ini"

: >"$work/figures.idle" >"$work/figures.first" >"$work/figures.alone"
# The session's Lock signal from the stand-in of logind, as
# `loginctl lock-session` sends it: xss-lock starts i3lock at it.
lock_session() {
  /usr/bin/python3 -c "
import dbus
o = dbus.SystemBus().get_object('org.freedesktop.login1', '/org/freedesktop/login1/session/c1')
o.EmitSignal('org.freedesktop.login1.Session', 'Lock', '', [], dbus_interface='org.freedesktop.DBus.Mock')
"
}
# One run: "idle", both started by the server's saver at the idle timeout;
# "first", i3lock started by the session's Lock, ours 0.3 s later by the
# server's saver (xset s activate), i3lock holding the grabs.
measure() {  # run scenario
  local run=$1 how=$2 fifo=$work/fd.$1.$2 n d xvfb ours xss saver i3
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb=$!
  run_pids+=($xvfb)
  read -r n <"$fifo"
  d=:$n
  # xss-lock first: it aborts at a saver that comes before it has found
  # its session.
  DISPLAY=$d xss-lock -- i3lock -n 2>"$work/xss.$run.$how.err" &
  xss=$!
  run_pids+=($xss)
  sleep 1
  if [ "$how" = alone ]; then
    lock_session
    sleep 0.3
    DISPLAY=$d BRIVEL_WINDIR=$windir XDG_RUNTIME_DIR=$work/runtime "$build/brivel" /s 2>"$work/ours.$run.$how.err" &
    ours=$!
    run_pids+=($ours)
  else
    DISPLAY=$d BRIVEL_WINDIR=$windir XDG_RUNTIME_DIR=$work/runtime "$build/brivel-desktop" watch \
      2>"$work/ours.$run.$how.err" &
    ours=$!
    run_pids+=($ours)
    sleep 0.5
    DISPLAY=$d xset s "$delay" 0
    DISPLAY=$d xset s reset
    if [ "$how" = first ]; then
      lock_session
      sleep 0.3
      DISPLAY=$d xset s activate
    fi
  fi
  # Both lock.
  saver='' i3=''
  for _ in $(seq $((delay * 10 + 100))); do
    if [ "$how" = alone ]; then saver=$ours; else saver=$(children "$ours"); fi
    i3=$(children "$xss")
    [ -n "$saver" ] && [ -n "$i3" ] && break
    sleep 0.1
  done
  if [ -z "$saver" ] || [ -z "$i3" ]; then
    echo "$how run $run: not both locked (saver '${saver}', i3lock '${i3}')"
    end_run
    return
  fi
  sleep "$settle"
  local a_w a_s a_i a_x a_v b_w b_s b_i b_x b_v top
  a_w=$(cpu_ns "$ours") a_s=$(cpu_ns "$saver") a_i=$(cpu_ns "$i3") a_x=$(cpu_ns "$xss") a_v=$(cpu_ns "$xvfb")
  sleep "$span"
  b_w=$(cpu_ns "$ours") b_s=$(cpu_ns "$saver") b_i=$(cpu_ns "$i3") b_x=$(cpu_ns "$xss") b_v=$(cpu_ns "$xvfb")
  top=$(DISPLAY=$d xwininfo -root -children | awk '/^ +0x/ {print; exit}' | sed 's/^ *//; s/ *[0-9]*x[0-9]*+.*//')
  if [ ! -d "/proc/$i3" ]; then
    # It could not grab and gave up: no fight to measure.
    echo "$how run $run: i3lock ended ($(tail -1 "$work/xss.$run.$how.err")); on top $top"
  else
    pct() { awk -v a="$1" -v b="$2" -v s="$span" 'BEGIN {printf "%.2f", (b - a) / (s * 1e7)}'; }
    # brivel /s alone is its own saver: counted once, in the first column.
    [ "$how" != alone ] || a_s=$b_s
    echo "$(pct "$a_w" "$b_w") $(pct "$a_s" "$b_s") $(pct "$a_i" "$b_i") $(pct "$a_x" "$b_x") $(pct "$a_v" "$b_v")" \
      >>"$work/figures.$how"
    echo "$how run $run: both locked; on top $top"
  fi
  end_run
}
for run in $(seq "$repeats"); do
  measure "$run" idle
  measure "$run" first
  measure "$run" alone
done

echo "--- what the watcher said (first, run 1)"
cat "$work/ours.1.first.err" 2>/dev/null || true
col() { awk -v c="$1" '{print $c}' "$work/figures.$2" | spread; }
for how in idle first alone; do
  echo
  case $how in
    idle) echo "both at the idle timeout: share of one processor over ${span} s, %, min/median/max" ;;
    first) echo "i3lock first (the session's Lock), ours 0.3 s after: the same" ;;
    alone) echo "i3lock first, then brivel /s alone 0.3 s after (in the watcher's row): the same" ;;
  esac
  echo "of the $(wc -l <"$work/figures.$how") runs of $repeats in which both were still locked"
  printf '%-26s %s\n' "brivel-desktop watch" "$(col 1 $how)" "its saver (brivel /s)" "$(col 2 $how)" \
    "i3lock -n" "$(col 3 $how)" "xss-lock" "$(col 4 $how)" "Xvfb" "$(col 5 $how)"
done
