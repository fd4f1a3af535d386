#!/usr/bin/env bash
# Builds Brivel Saver and runs every test: unit tests, headless scenario
# tests and end-to-end tests on a virtual X display; then the same tests
# again in a build with AddressSanitizer and UndefinedBehaviorSanitizer; then
# the fuzzers for about a minute. It ends with no process of its own left.
set -euo pipefail
cd "$(dirname "$0")"

# Everything the run starts inherits this mark in its environment; what
# still runs with it when the run ends, passed or failed, was left behind:
# scripts/leftovers.sh names each one, kills it, and fails the run.
BRIVEL_TEST_RUN="$$-$(date +%s%N)"
export BRIVEL_TEST_RUN
finish() {
  local status=$?
  bash scripts/leftovers.sh || status=1
  exit "$status"
}
trap finish EXIT

bash scripts/build.sh
# The libraries stand in layers: their dependency graph has no loop.
bash scripts/layers.sh build
# The Wayland tests (wayland.*) each start a headless sway of their own and
# ask CTest for three processors, so that a few run at a time beside the
# rest; without a sway that offers the session lock they skip.
ctest --test-dir build --output-on-failure --timeout 600 --parallel "$(nproc)"

# One clang build serves the sanitized tests and the fuzzers.
bash scripts/configure-asan.sh
cmake --build build-asan --parallel "$(nproc)"
ctest --test-dir build-asan --output-on-failure --timeout 900 --parallel "$(nproc)"

# The fuzzers, for a bounded time each, from their committed seed corpora.
bash scripts/fuzz.sh
