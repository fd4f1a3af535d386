#!/usr/bin/env bash
# Ends a test command's run: every process still running whose environment
# holds BRIVEL_TEST_RUN with this run's value (which the test command
# exports, so that all it starts inherits it) is something the run left
# behind. Each is said in one line, killed, and the script fails if there
# was any. The script itself and the processes it descends from (the test
# command's own shell) carry the mark too and do not count.
#
# It forks nothing while it looks: a subshell would carry the mark as well.
set -uo pipefail

mark="BRIVEL_TEST_RUN=${BRIVEL_TEST_RUN:?BRIVEL_TEST_RUN names the test run to look for}"

# This process and its ancestors.
declare -A own=()
pid=$$
while [[ -n "$pid" && "$pid" != 0 ]]; do
  own[$pid]=1
  parent=
  while IFS=$' \t' read -r key value; do
    [[ "$key" == PPid: ]] && parent=$value
  done 2>/dev/null < "/proc/$pid/status"
  pid=$parent
done

left=()
for dir in /proc/[0-9]*; do
  pid=${dir#/proc/}
  [[ -n "${own[$pid]:-}" ]] && continue
  marked=
  while IFS= read -r -d '' entry; do
    [[ "$entry" == "$mark" ]] && { marked=1; break; }
  done 2>/dev/null < "$dir/environ"
  [[ -n "$marked" ]] || continue
  command=
  while IFS= read -r -d '' arg; do
    command+="${command:+ }$arg"
  done 2>/dev/null < "$dir/cmdline"
  left+=("$pid")
  echo "leftovers: the test run left process $pid running: ${command:-?}" >&2
done

[[ ${#left[@]} -eq 0 ]] && exit 0
kill -TERM "${left[@]}" 2>/dev/null
sleep 1
kill -KILL "${left[@]}" 2>/dev/null
echo "leftovers: ${#left[@]} process(es) of the test run were still running; killed" >&2
exit 1
