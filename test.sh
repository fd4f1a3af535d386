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

# CTest shows no reason for a skipped test: each reason is said once, with
# the number of tests it skipped.
say_skips() {
  local log=$1/Testing/Temporary/LastTest.log
  [ -f "$log" ] || return 0
  # A run where nothing skipped leaves grep nothing to match, which is no
  # failure of the run.
  local reasons
  # gtest puts its reason on the line after "file:line: Skipped"; the shell
  # tests say theirs on a line of their own, "SKIP: why".
  reasons=$({ grep -A1 ': Skipped$' "$log" | grep -v -e ': Skipped$' -e '^--$'
              sed -n 's/^SKIP: //p' "$log"; } | sort | uniq -c) || return 0
  [ -n "$reasons" ] || return 0
  while read -r count why; do echo "test.sh: $count skipped in $1: $why"; done <<<"$reasons"
}

bash scripts/build.sh
# The libraries stand in layers: their dependency graph has no loop.
bash scripts/layers.sh build
# The Wayland tests (wayland.*) each start a headless sway of their own and
# ask CTest for three processors, so that a few run at a time beside the
# rest; without a sway that offers the session lock they skip.
ctest --test-dir build --output-on-failure --timeout 600 --parallel "$(nproc)"
say_skips build

# One clang build serves the sanitized tests and the fuzzers.
bash scripts/configure-asan.sh
cmake --build build-asan --parallel "$(nproc)"
ctest --test-dir build-asan --output-on-failure --timeout 900 --parallel "$(nproc)"
say_skips build-asan

# The fuzzers, for a bounded time each, from their committed seed corpora.
bash scripts/fuzz.sh
