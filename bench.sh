#!/usr/bin/env bash
# Builds Brivel Saver and runs its benchmarks.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/build.sh
./build/bench/brivel_bench "$@"
