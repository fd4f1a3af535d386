#!/usr/bin/env bash
# The interface's scale's cost for a dialog's frame (bench/bench_scale.cpp):
# the copy at 1x, 2x and 3x beside SDL's own stretch, and the copy with the
# window's update on an Xvfb of its own, each repeated REPETITIONS (5)
# times: min, median and max of the time a frame takes.
#
#   bench/scale.sh [benchmark options]
set -euo pipefail
cd "$(dirname "$0")/.."
command -v Xvfb >/dev/null || { apt-get install -y --no-install-recommends xvfb >/dev/null; }
bash scripts/build.sh >/dev/null
work=$(mktemp -d)
server=
cleanup() {
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/fd"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/fd" >/dev/null 2>&1 &
server=$!
read -r n <"$work/fd"
DISPLAY=":$n" ./build/bench/brivel_scale_bench --benchmark_repetitions="${REPETITIONS:-5}" \
  --benchmark_report_aggregates_only=true "$@" | grep -E '_(min|median|max) |^Benchmark|^-'
