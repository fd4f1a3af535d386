#!/usr/bin/env bash
# Builds Brivel Saver and runs its benchmarks.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/build.sh
./build/bench/brivel_bench "$@"
# The saver as a Wayland session lock beside a minimal locker, under the
# test compositor (one line, and nothing else, where there is none).
bash bench/wayland.sh
