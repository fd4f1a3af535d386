# A stand-in of logind (python3-dbusmock's template) on a private system
# bus, for xss-lock, which aborts at its first lock without one: sourced by
# the benchmarks that run xss-lock (bench/peers.sh, bench/rival.sh).
#
#   start_logind_stub WORK_DIR
# starts the bus and the stand-in (their pids added to the caller's
# `pids` array, to be ended with it) and exports DBUS_SYSTEM_BUS_ADDRESS.
start_logind_stub() {
  local work=$1
  dbus-daemon --config-file=tests/support/private_system_bus.conf --address="unix:path=$work/system_bus" \
    --nofork 2>/dev/null &
  pids+=($!)
  export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/system_bus
  for _ in $(seq 50); do [ -S "$work/system_bus" ] && break; sleep 0.1; done
  /usr/bin/python3 -m dbusmock --template logind >"$work/logind.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do
    login1 org.freedesktop.DBus.Mock.AddSession string:c1 string:seat0 uint32:0 string:root boolean:true && break
    sleep 0.1
  done
  login1 org.freedesktop.DBus.Mock.AddMethod string:org.freedesktop.login1.Manager string:GetSessionByPID \
    string:u string:o 'string:ret = "/org/freedesktop/login1/session/c1"'
}
login1() {
  dbus-send --system --print-reply --reply-timeout=2000 --dest=org.freedesktop.login1 /org/freedesktop/login1 \
    "$@" >/dev/null 2>&1
}
