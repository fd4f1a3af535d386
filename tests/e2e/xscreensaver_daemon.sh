#!/usr/bin/env bash
# e2e.XScreenSaverDaemon.RunsTheSaverAndItsPreview BUILD_DIR: the build's
# brivel as the only program of the real xscreensaver daemon, on a private
# Xvfb, with a private session bus and the daemon's systemd helper
# (xscreensaver-systemd, against a stand-in of logind on a private system
# bus), run as a user other than root, since the daemon runs no program as
# root:
#   - the daemon's settings app starts its preview, `brivel /s --window-id
#     0x...`, in its own window: the saver draws there, and ends when the
#     app goes;
#   - `xscreensaver-command -activate` starts `brivel /s` on the daemon's
#     window (XSCREENSAVER_WINDOW): for DAEMON_TEST_SECONDS (120) the same
#     process runs and the window's pixels are not black and keep changing;
#   - nothing asked the session bus for an inhibit (a bus monitor records
#     every Inhibit call, and a call of the test's own proves it records),
#     so the helper had no reason to deactivate the daemon: the daemon's
#     verbose log has no deactivation and launched the saver once;
#   - the processor time of the saver and of the daemon's processes over
#     that time, printed for the record.
# The test command's mark (BRIVEL_TEST_RUN) goes to every process of the
# daemon's user too, so that what is left behind is found.
# It skips (77), in one line, where the daemon is not installed or no user
# other than root can run the build's brivel.
set -euo pipefail

build=$(cd "$1" && pwd)
brivel=$build/brivel
seconds=${DAEMON_TEST_SECONDS:-120}
skip() {
  echo "SKIP: $*"
  exit 77
}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
for p in xscreensaver xscreensaver-command xscreensaver-settings Xvfb xwd dbus-daemon dbus-monitor dbus-send; do
  command -v "$p" >/dev/null || skip "$p is not installed (scripts/setup.sh installs it)"
done

# The processes below ROOT (its children, theirs, ...) whose command line
# matches the extended regular expression RE.
below() {
  ps -e -o pid=,ppid=,args= | awk -v root="$1" -v re="$2" '
    { pid = $1; parent[pid] = $2; $1 = ""; $2 = ""; sub(/^  /, ""); args[pid] = $0 }
    END { for (p in args) if (args[p] ~ re) for (q = parent[p]; q > 1; q = parent[q]) if (q == root) { print p; break } }'
}

# The program NAME that `as_user NAME ... &` started as PID: PID itself
# when env ran it, else runuser's child.
program() {
  if [ "$(cat "/proc/$1/comm" 2>/dev/null)" = "${2:0:15}" ]; then echo "$1"; else find_one "$1" "^$2( |\$)"; fi
}
# Waits until exactly one process below ROOT matches RE, and prints it.
find_one() {
  local found
  for _ in $(seq 100); do
    found=$(below "$1" "$2")
    [ -n "$found" ] && [ "$(wc -l <<<"$found")" -eq 1 ] && echo "$found" && return 0
    sleep 0.1
  done
  return 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/brivel-daemon.XXXXXX")
chmod 755 "$work"
pids=()
user=
made_user=
cleanup() {
  local p
  # Each process the test started, and every one below it (the daemon's
  # helpers, the savers).
  for p in "${pids[@]}"; do
    kill $(below "$p" .) "$p" 2>/dev/null || true
  done
  if [ -n "$made_user" ]; then
    for _ in $(seq 50); do pgrep -u "$user" >/dev/null || break; sleep 0.1; done
    userdel "$user" 2>/dev/null || true
  fi
  if [ -n "${KEEP_DAEMON_TEST:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# The test command's mark, which it looks for in what is left behind.
mark=${BRIVEL_TEST_RUN:+BRIVEL_TEST_RUN=$BRIVEL_TEST_RUN}
# The daemon refuses to run a program as root: as root the test runs it as
# a user of its own.
if [ "$(id -u)" -eq 0 ]; then
  user=brivel-test
  if ! id "$user" >/dev/null 2>&1; then
    useradd -r -M -d /nonexistent -s /usr/sbin/nologin "$user"
    made_user=1
  fi
  as_user() { runuser -u "$user" -- env -i ${mark:+"$mark"} "$@"; }
else
  as_user() { env -i ${mark:+"$mark"} "$@"; }
fi
as_user test -x "$brivel" || skip "the user ${user:-$(id -un)} cannot run $brivel (its folders must be readable by others)"

home=$work/home
runtime=$work/run
mkdir -p "$home" && mkdir -m 700 "$runtime"
[ -z "$user" ] || chown "$user" "$home" "$runtime"

# The private X server, on a display number it picks itself.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
display=:$(cat "$work/display")

# A system bus of the test's own with logind's stand-in, which the daemon's
# systemd helper needs before it offers org.freedesktop.ScreenSaver.
system_bus=
if /usr/bin/python3 -c 'import dbusmock' 2>/dev/null; then
  dbus-daemon --config-file="$(dirname "$0")/../support/private_system_bus.conf" --address="unix:path=$work/system_bus" \
    --nofork 2>"$work/system_bus.log" &
  pids+=($!)
  for _ in $(seq 50); do [ -S "$work/system_bus" ] && break; sleep 0.1; done
  [ -S "$work/system_bus" ] || fail "the system bus did not start: $(cat "$work/system_bus.log")"
  system_bus=unix:path=$work/system_bus
  DBUS_SYSTEM_BUS_ADDRESS=$system_bus /usr/bin/python3 -m dbusmock --template logind >"$work/logind.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    DBUS_SYSTEM_BUS_ADDRESS=$system_bus dbus-send --system --print-reply --reply-timeout=500 --dest=org.freedesktop.login1 \
      /org/freedesktop/login1 org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1 && break
    sleep 0.1
  done
else
  echo "note: python3-dbusmock is missing, so the daemon's systemd helper cannot run; the bus monitor still looks"
fi

# The session bus, the user's own, and a monitor of every Inhibit on it
# (and of GetActive, which the test calls itself to see that it records).
session_bus=unix:path=$runtime/bus
as_user dbus-daemon --session --nofork --address="$session_bus" 2>"$work/session_bus.log" &
pids+=($!)
for _ in $(seq 50); do [ -S "$runtime/bus" ] && break; sleep 0.1; done
[ -S "$runtime/bus" ] || fail "the session bus did not start: $(cat "$work/session_bus.log")"
as_user dbus-monitor --address "$session_bus" "type='method_call',member='Inhibit'" \
  "type='method_call',member='GetActive'" >"$work/monitor.log" 2>&1 &
pids+=($!)

user_env=(HOME="$home" PATH=/usr/bin:/bin DISPLAY="$display" XDG_RUNTIME_DIR="$runtime"
  DBUS_SESSION_BUS_ADDRESS="$session_bus" NO_AT_BRIDGE=1)
[ -z "$system_bus" ] || user_env+=(DBUS_SYSTEM_BUS_ADDRESS="$system_bus")

# The daemon's settings: brivel /s, by its full path, the only program.
cat >"$home/.xscreensaver" <<EOF
mode: one
selected: 0
timeout: 0:30:00
lock: False
fade: False
unfade: False
splash: False
programs: "Brivel Saver" $brivel /s \\n\\
EOF
[ -z "$user" ] || chown "$user" "$home/.xscreensaver"

as_user "${user_env[@]}" xscreensaver -no-splash -verbose >"$work/daemon.log" 2>&1 &
pids+=($!)
daemon=$(program $! xscreensaver) || fail "the daemon did not start: $(cat "$work/daemon.log")"
for _ in $(seq 100); do
  as_user "${user_env[@]}" xscreensaver-command -time >/dev/null 2>&1 && break
  sleep 0.1
done
as_user "${user_env[@]}" xscreensaver-command -time >/dev/null 2>&1 || fail "the daemon did not start: $(cat "$work/daemon.log")"
if [ -n "$system_bus" ]; then
  for _ in $(seq 100); do grep -aq 'registered as "org.freedesktop.ScreenSaver"' "$work/daemon.log" && break; sleep 0.1; done
  grep -aq 'registered as "org.freedesktop.ScreenSaver"' "$work/daemon.log" ||
    fail "the daemon's systemd helper did not take org.freedesktop.ScreenSaver: $(cat "$work/daemon.log")"
fi

# The monitor records: a call of the test's own is in its log.
for _ in $(seq 50); do
  as_user "${user_env[@]}" dbus-send --session --print-reply --reply-timeout=1000 --dest=org.freedesktop.ScreenSaver \
    /org/freedesktop/ScreenSaver org.freedesktop.ScreenSaver.GetActive >/dev/null 2>&1 || true
  grep -aq 'member=GetActive' "$work/monitor.log" && break
  sleep 0.1
done
grep -aq 'member=GetActive' "$work/monitor.log" || fail "the bus monitor records nothing: $(cat "$work/monitor.log")"

# Non-zero bytes of a window's pixels and their checksum: xwd's header is
# header_size bytes, then ncolors (its 20th word) colour entries of 12.
window_pixels() {
  local f=$work/shot.xwd words header colours
  xwd -display "$display" -id "$1" -silent >"$f" || return 1
  read -ra words < <(od -An -tu1 -N80 -v "$f" | tr -s ' \n' ' ')
  header=$(((words[0] << 24) | (words[1] << 16) | (words[2] << 8) | words[3]))
  colours=$(((words[76] << 24) | (words[77] << 16) | (words[78] << 8) | words[79]))
  tail -c +$((header + colours * 12 + 1)) "$f" >"$f.pixels"
  echo "$(tr -d '\0' <"$f.pixels" | wc -c) $(md5sum <"$f.pixels" | cut -c1-32)"
}
gone() { [ ! -d "/proc/$1" ] || grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null; }

# The preview: the settings app starts the chosen program with --window-id
# in its preview pane.
as_user "${user_env[@]}" GDK_BACKEND=x11 xscreensaver-settings >"$work/settings.log" 2>&1 &
pids+=($!)
settings=$(program $! xscreensaver-settings) || fail "the settings app did not start: $(cat "$work/settings.log")"
preview=$(find_one "$settings" "^$brivel /s --window-id 0x[0-9a-fA-F]+\$") ||
  fail "the settings app started no preview: $(ps -e -o pid,ppid,args; cat "$work/settings.log")"
preview_window=$(tr '\0' '\n' <"/proc/$preview/cmdline" | tail -1)
sleep 1
first=$(window_pixels "$preview_window") || fail "no screenshot of the preview window $preview_window"
sleep 4
second=$(window_pixels "$preview_window") || fail "no screenshot of the preview window $preview_window"
[ "${first%% *}" -gt 1000 ] && [ "${second%% *}" -gt 1000 ] ||
  fail "the preview window is black: $first, then $second"
[ "${first#* }" != "${second#* }" ] || fail "the preview does not move: the same pixels after 4 s"
kill "$settings"
for _ in $(seq 50); do gone "$preview" && break; sleep 0.1; done
gone "$preview" || fail "the preview ($preview) still runs after the settings app ended"
echo "preview: brivel /s --window-id $preview_window drew in the settings app's window and ended with it"

# The saver, on the daemon's window.
as_user "${user_env[@]}" xscreensaver-command -activate >/dev/null || fail "xscreensaver-command -activate failed"
saver=$(find_one "$daemon" "^$brivel /s\$") || fail "the daemon started no saver: $(cat "$work/daemon.log")"
window=$(tr '\0' '\n' <"/proc/$saver/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')
[ -n "$window" ] || fail "the saver has no XSCREENSAVER_WINDOW"
daemon_processes() { below "$daemon" '^xscreensaver'; echo "$daemon"; }
# The processor time of the processes named, in ns (schedstat's first
# field).
cpu_ns() {
  local p sum=0 t
  for p in "$@"; do
    read -r t _ <"/proc/$p/schedstat" 2>/dev/null || continue
    sum=$((sum + t))
  done
  echo $sum
}
mapfile -t daemons < <(daemon_processes)
saver_cpu=$(cpu_ns "$saver") daemon_cpu=$(cpu_ns "${daemons[@]}")
started=$(date +%s)
last=
checks=0
while :; do
  sleep 10
  gone "$saver" && fail "the saver ($saver) ended after $(($(date +%s) - started)) s: $(tail -20 "$work/daemon.log")"
  now=$(below "$daemon" "^$brivel /s" | tr '\n' ' ')
  [ "$now" = "$saver " ] || fail "the saver was $saver, now the savers are: $now"
  shot=$(window_pixels "$window") || fail "no screenshot of the daemon's window $window"
  [ "${shot%% *}" -gt 1000 ] || fail "the daemon's window is black after $(($(date +%s) - started)) s"
  [ "${shot#* }" != "${last#* }" ] || fail "the saver's picture did not change in 10 s"
  last=$shot
  checks=$((checks + 1))
  [ $(($(date +%s) - started)) -lt "$seconds" ] || break
done
elapsed=$(($(date +%s) - started))
saver_cpu=$(($(cpu_ns "$saver") - saver_cpu)) daemon_cpu=$(($(cpu_ns "${daemons[@]}") - daemon_cpu))

if grep -aq 'member=Inhibit' "$work/monitor.log"; then
  fail "an Inhibit on the session bus: $(grep -a -A3 'member=Inhibit' "$work/monitor.log")"
fi
if grep -aiq 'deactivat' "$work/daemon.log"; then
  fail "the daemon was deactivated: $(grep -ai 'deactivat' "$work/daemon.log")"
fi
launches=$(grep -ac "forked \"$brivel /s\"" "$work/daemon.log" || true)
[ "$launches" -eq 1 ] || fail "the daemon launched the saver $launches times"
if grep -a '^brivel:' "$work/daemon.log" "$work/settings.log"; then fail "the saver said something"; fi

awk -v s="$saver_cpu" -v d="$daemon_cpu" -v n_d="${#daemons[@]}" -v t="$elapsed" -v n="$checks" 'BEGIN {
  printf "daemon: brivel /s ran %d s on the daemon'"'"'s window (%d screenshots, all drawn and changing), one process, no deactivation\n", t, n
  printf "cpu over %d s: brivel %.3f s (%.3f%%), the daemon'"'"'s %d processes %.3f s (%.3f%%)\n", t, s / 1e9, 100 * s / 1e9 / t, n_d, d / 1e9, 100 * d / 1e9 / t
}'
