#!/usr/bin/env bash
# Figures of `brivel-desktop watch` on a private Xvfb (800x600):
#  - the watcher left alone for 60 s: its context switches and peak RSS;
#  - the saver's title on screen after the X server's timeout fires;
#  - a killed protected saver: the time until the input is grabbed again,
#    and whether any frame of the desktop showed (screenshots in a loop).
# Usage: bench/watch.sh [BUILD_DIR]   (default build/; IDLE_SECONDS=60)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)
idle=${IDLE_SECONDS:-60}
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

c++ -O2 -std=c++20 "$src/bench/watch_probe.cpp" -lXss -lX11 -o "$work/watch_probe"
Xvfb -displayfd 1 -screen 0 800x600x24 -nolisten tcp >"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
export BRIVEL_WINDIR="$work/windows" XDG_RUNTIME_DIR="$work/runtime"
unset DBUS_SESSION_BUS_ADDRESS
mkdir -p "$BRIVEL_WINDIR" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
settings() {  # active delay
  printf '[windows]\nScreenSaveActive=%s\nScreenSaveTimeOut=%s\n' "$1" "$2" >"$BRIVEL_WINDIR/win.ini.new"
  mv "$BRIVEL_WINDIR/win.ini.new" "$BRIVEL_WINDIR/win.ini"
  printf '[boot]\nSCRNSAVE.EXE=%s\n' "$build/brivel" >"$BRIVEL_WINDIR/system.ini"
}
saver_of() { cat "/proc/$1/task/$1/children" 2>/dev/null | awk '{print $1}'; }
field() { awk -v k="$2:" '$1 == k {print $2}' "/proc/$1/status"; }

# 1. Idle.
settings 1 3600
"$build/brivel-desktop" watch 2>"$work/watch.err" &
disown
watcher=$!; pids+=($watcher)
sleep 1
before=$(field $watcher voluntary_ctxt_switches)
sleep "$idle"
after=$(field $watcher voluntary_ctxt_switches)
echo "idle ${idle} s: $((after - before)) voluntary context switches, $(field $watcher nonvoluntary_ctxt_switches) involuntary in all, peak RSS $(field $watcher VmHWM) kB"

# 2. The title after the server's timeout (2 s here), five times.
settings 1 2
for i in 1 2 3 4 5; do
  "$work/watch_probe" title
  saver=$(saver_of $watcher); kill -TERM "$saver"; while [ -n "$(saver_of $watcher)" ]; do sleep 0.05; done
done | sort -n | tr '\n' ' ' | sed 's/^/title after the timeout (ms, sorted): /'; echo

# 3. A protected saver killed, twice: the first is started again at once,
#    the second after a pause, in which only the watcher holds the input.
settings 1 3600
printf '[Screen Saver.Brivel Saver]\nPWProtected=1\n' >"$BRIVEL_WINDIR/control.ini"
xsetroot -solid '#0080ff' 2>/dev/null || true
xset s activate
for crash in first second; do
  for _ in $(seq 100); do saver=$(saver_of $watcher); [ -n "$saver" ] && break; sleep 0.05; done
  sleep 1.5  # its title up
  read -r grabbed frames desktop free < <("$work/watch_probe" kill "$saver")
  echo "$crash kill: input grabbed again ${grabbed} ms after the saver's death; ${frames} frames in 1 s, ${desktop} with the desktop; ${free} free grab attempts after"
done
kill -TERM $watcher
