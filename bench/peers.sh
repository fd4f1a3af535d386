#!/usr/bin/env bash
# The watcher and the saver beside their peers, each on a private Xvfb of
# its own (1024x768), in one run, REPEATS times each (5), min/median/max:
#  - `xset s activate` to a covered screen: `brivel-desktop watch`, xss-lock
#    with i3lock -n, and the xscreensaver daemon in blank mode (which does
#    not follow the X server's saver: `xscreensaver-command -activate`);
#  - the idle deadline (an XTest input, then none, for the server's timeout
#    of IDLE_DELAY seconds, 3) to a covered screen: ours and xss-lock;
#  - the watchers' peak resident size after IDLE_SECONDS (60) left alone;
#  - exec to the first pixel of the picture: `brivel /s` and the minimal SDL
#    bounce (bench/sdl_bounce_baseline.cpp);
#  - `brivel-desktop list build` and /bin/true, LIST_RUNS (50) runs each.
# The times come from bench/peers_probe.cpp (CLOCK_MONOTONIC; the screen
# read whole with MIT-SHM in a tight loop). "Covered" is the first
# screenshot without a pixel of the desktop's colour; "window" the first
# moment a client's window is mapped over the whole screen. xss-lock runs
# against a stand-in of logind (python3-dbusmock) on a private system bus,
# the xscreensaver daemon as a throw-away user.
#
#   bench/peers.sh [BUILD_DIR]      default: build/, built first
set -euo pipefail
cd "$(dirname "$0")/.."
repeats=${REPEATS:-5}
idle_seconds=${IDLE_SECONDS:-60}
delay=${IDLE_DELAY:-3}
runs=${LIST_RUNS:-50}
[ -n "${1:-}" ] || bash scripts/build.sh >/dev/null
build=$(cd "${1:-build}" && pwd)

need=()
for p in i3lock:i3lock xss-lock:xss-lock xscreensaver:xscreensaver xscreensaver-command:xscreensaver \
  xset:x11-xserver-utils xsetroot:x11-xserver-utils dbus-daemon:dbus-daemon xdotool:xdotool; do
  command -v "${p%%:*}" >/dev/null || need+=("${p#*:}")
done
/usr/bin/python3 -c 'import dbusmock' 2>/dev/null || need+=(python3-dbusmock)
for h in X11/extensions/XTest.h:libxtst-dev X11/extensions/XShm.h:libxext-dev; do
  [ -e "/usr/include/${h%%:*}" ] || need+=("${h#*:}")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "installing ${need[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${need[@]}" >/dev/null
fi

work=$(mktemp -d)
chmod 755 "$work"
pids=()
user=brivel-peers
made_user=
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  # The lockers' children (a saver, i3lock) end with their X servers.
  [ -z "$made_user" ] || userdel "$user" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# Ended by a signal, the cleanup still runs.
trap 'exit 1' INT TERM

c++ -O2 -std=c++20 bench/peers_probe.cpp -lXtst -lXext -lX11 -o "$work/probe"
probe=$work/probe

# A free display: its name is left in $display.
start_xvfb() {
  local fifo=$work/fd.$RANDOM
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  pids+=($!)
  local n
  read -r n <"$fifo"
  display=":$n"
}
children() { cat /proc/"$1"/task/*/children 2>/dev/null || true; }
peak_kb() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }
# min/median/max of the numbers on stdin, one a line.
spread() { sort -n | awk '{v[NR] = $1} END {if (NR) printf "%s/%s/%s", v[1], v[int((NR + 1) / 2)], v[NR]; else printf "none"}'; }
median() { sort -n | awk '{v[NR] = $1} END {print NR ? v[int((NR + 1) / 2)] : 0}'; }

# The stand-in of logind, on a system bus of its own.
dbus-daemon --config-file=tests/support/private_system_bus.conf --address="unix:path=$work/system_bus" --nofork \
  2>/dev/null &
pids+=($!)
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/system_bus
for _ in $(seq 50); do [ -S "$work/system_bus" ] && break; sleep 0.1; done
/usr/bin/python3 -m dbusmock --template logind >"$work/logind.log" 2>&1 &
pids+=($!)
login1() {
  dbus-send --system --print-reply --reply-timeout=2000 --dest=org.freedesktop.login1 /org/freedesktop/login1 \
    "$@" >/dev/null 2>&1
}
for _ in $(seq 50); do
  login1 org.freedesktop.DBus.Mock.AddSession string:c1 string:seat0 uint32:0 string:root boolean:true && break
  sleep 0.1
done
login1 org.freedesktop.DBus.Mock.AddMethod string:org.freedesktop.login1.Manager string:GetSessionByPID \
  string:u string:o 'string:ret = "/org/freedesktop/login1/session/c1"'
unset DBUS_SESSION_BUS_ADDRESS

# Ours.
start_xvfb
d_ours=$display
windir=$work/windows
mkdir -p "$windir" "$work/runtime" && chmod 700 "$work/runtime"
settings() {  # delay
  printf '[windows]\nScreenSaveActive=1\nScreenSaveTimeOut=%s\n' "$1" >"$windir/win.ini.new"
  mv "$windir/win.ini.new" "$windir/win.ini"
  printf '[boot]\nSCRNSAVE.EXE=%s\n' "$build/brivel" >"$windir/system.ini"
}
settings 3600
DISPLAY=$d_ours BRIVEL_WINDIR=$windir XDG_RUNTIME_DIR=$work/runtime "$build/brivel-desktop" watch 2>"$work/ours.err" &
ours=$!
pids+=($ours)

# xss-lock with i3lock.
start_xvfb
d_xss=$display
DISPLAY=$d_xss xss-lock -- i3lock -n 2>"${XSS_LOG:-/dev/null}" &
xss=$!
pids+=($xss)

# The xscreensaver daemon, in blank mode, as a user of its own.
start_xvfb
d_xs=$display
if ! id "$user" >/dev/null 2>&1; then
  useradd -r -M -d /nonexistent -s /usr/sbin/nologin "$user"
  made_user=1
fi
mkdir -p "$work/xs-home"
printf 'mode: blank\ntimeout: 0:30:00\nlock: False\nfade: False\nunfade: False\nsplash: False\n' \
  >"$work/xs-home/.xscreensaver"
chown -R "$user" "$work/xs-home"
runuser -u "$user" -- env HOME="$work/xs-home" DISPLAY="$d_xs" xscreensaver -no-splash >/dev/null 2>&1 &
pids+=($!)
sleep 2
xs=$(pgrep -u "$user" -x xscreensaver | head -1)
pids+=($xs)

# The desktop, green, painted after the daemons (xscreensaver paints the
# root at its start).
for d in "$d_ours" "$d_xss" "$d_xs"; do DISPLAY=$d xsetroot -solid '#00ff00'; done

echo "watchers left alone for ${idle_seconds} s..."
sleep "$idle_seconds"
rss_ours=$(peak_kb "$ours") rss_xss=$(peak_kb "$xss") rss_xs=$(peak_kb "$xs")

# The lock taken down again, and the server's idle count reset.
open_ours() {
  DISPLAY=$d_ours xdotool key space
  for _ in $(seq 100); do [ -z "$(children "$ours")" ] && break; sleep 0.05; done
}
open_xss() {
  local c
  c=$(children "$xss")
  if [ -n "$c" ]; then kill $c; fi
  for _ in $(seq 100); do [ -z "$(children "$xss")" ] && break; sleep 0.05; done
}
open_xs() { DISPLAY=$d_xs xscreensaver-command -deactivate >/dev/null 2>&1 || true; }
# One run: "covered window" in ms, or "- -" when it failed.
measure() {  # display open-function probe-arguments...
  local d=$1 open=$2 out
  shift 2
  # A lock that came meanwhile, at the server's timeout, goes first.
  $open
  sleep 0.3
  DISPLAY=$d xset s reset
  local rc=0
  out=$(DISPLAY=$d "$probe" "$@") || rc=$?
  if [ $rc = 0 ]; then echo "$out" | awk '{print $1, $2, $4}'; else echo "- - - $rc"; fi
  sleep 0.3
  $open
  DISPLAY=$d xset s reset
}
: >"$work/cover.ours" >"$work/cover.xss" >"$work/cover.xs" >"$work/idle.ours" >"$work/idle.xss"
echo "activations..."
for _ in $(seq "$repeats"); do
  measure "$d_ours" open_ours cover 00ff00 xset s activate >>"$work/cover.ours"
  measure "$d_xss" open_xss cover 00ff00 xset s activate >>"$work/cover.xss"
  measure "$d_xs" open_xs cover 00ff00 xscreensaver-command -activate >>"$work/cover.xs"
done
echo "idle deadlines (${delay} s)..."
settings "$delay"
DISPLAY=$d_xss xset s "$delay" 0
sleep 0.5
for _ in $(seq "$repeats"); do
  measure "$d_ours" open_ours idle 00ff00 "$delay" >>"$work/idle.ours"
  measure "$d_xss" open_xss idle 00ff00 "$delay" >>"$work/idle.xss"
done
settings 3600

# Exec to the first pixel, on a desktop of another colour than the
# baseline's picture has.
start_xvfb
d_exec=$display
DISPLAY=$d_exec xsetroot -solid '#0080ff'
: >"$work/exec.ours" >"$work/exec.sdl"
mkdir -p "$work/saver-windir"
for _ in $(seq "$repeats"); do
  DISPLAY=$d_exec BRIVEL_WINDIR=$work/saver-windir XDG_RUNTIME_DIR=$work/runtime \
    "$probe" exec 0080ff "$build/brivel" /s 2>/dev/null | awk '{print $1, $3}' >>"$work/exec.ours" || true
  sleep 0.3
  DISPLAY=$d_exec SDL_FRAMEBUFFER_ACCELERATION=0 \
    "$probe" exec 0080ff "$build/bench/sdl_bounce_baseline" --mode rects --keep 2>/dev/null |
    awk '{print $1, $3}' >>"$work/exec.sdl" || true
  sleep 0.3
done
read -r list_min list_med list_max < <("$probe" runs "$runs" "$build/brivel-desktop" list "$build")
read -r true_min true_med true_max < <("$probe" runs "$runs" /bin/true)

col() { awk -v c="$1" '$c != "-" {print $c}' "$2" | spread; }
med() { awk -v c="$1" '$c != "-" {print $c}' "$2" | median; }
failed() { awk '$1 == "-" {print $4}' "$1" | sort | uniq -c | awk '{printf " %d with exit code %s", $1, $2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
# The least of those that are figures (a peer without one is left out).
fastest_of() { printf '%s\n' "$@" | awk '$1 > 0' | sort -n | head -1; }

echo
echo "times in ms, min/median/max of $repeats; loop = the probe's mean period per screenshot"
printf '%-44s %-20s %-20s %-20s %s\n' figure ours xss-lock+i3lock "xscreensaver blank" "ours / fastest (goal)"
row() {  # name file-stem column with-xs
  local name=$1 stem=$2 c=$3 with=$4 fastest
  if [ "$with" = 1 ]; then
    fastest=$(fastest_of "$(med "$c" "$work/$stem.xss")" "$(med "$c" "$work/$stem.xs")")
  else
    fastest=$(med "$c" "$work/$stem.xss")
  fi
  printf '%-44s %-20s %-20s %-20s %s (1.0)\n' "$name" "$(col "$c" "$work/$stem.ours")" "$(col "$c" "$work/$stem.xss")" \
    "$([ "$with" = 1 ] && col "$c" "$work/$stem.xs" || echo n/a)" "$(ratio "$(med "$c" "$work/$stem.ours")" "$fastest")"
}
row "activate -> screen covered" cover 1 1
row "activate -> locker's window over the screen" cover 2 1
row "idle deadline -> screen covered" idle 1 0
row "idle deadline -> locker's window over it" idle 2 0
printf '%-44s %-20s %-20s %-20s\n' "probe loop period (cover, idle)" \
  "$(col 3 "$work/cover.ours"), $(col 3 "$work/idle.ours")" "$(col 3 "$work/cover.xss"), $(col 3 "$work/idle.xss")" \
  "$(col 3 "$work/cover.xs")"
printf '%-44s %-20s %-20s %-20s %s (1.0 x xss-lock)\n' "watcher peak RSS after ${idle_seconds} s idle (kB)" \
  "$rss_ours" "$rss_xss" "$rss_xs" "$(ratio "$rss_ours" "$rss_xss")"
echo
printf '%-44s %-20s %-20s %s\n' figure ours "minimal SDL bounce" goal
printf '%-44s %-20s %-20s %s\n' "exec -> the picture's first pixel" "$(col 1 "$work/exec.ours")" \
  "$(col 1 "$work/exec.sdl")" "<= 60 ms"
printf '%-44s %-20s %-20s %s\n' "  probe loop period" "$(col 2 "$work/exec.ours")" "$(col 2 "$work/exec.sdl")"
printf '%-44s %-20s %-20s %s\n' "brivel-desktop list build (${runs} runs)" "$list_min/$list_med/$list_max" \
  "/bin/true $true_min/$true_med/$true_max" "<= 5 ms"
for f in cover.ours cover.xss cover.xs idle.ours idle.xss; do
  n=$(failed "$work/$f")
  [ -z "$n" ] || echo "$f: of $repeats runs,$n (1: not covered within 5 s; 3: the desktop not open at the start)"
done
