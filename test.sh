#!/usr/bin/env bash
# Builds Brivel Saver and runs every test: unit tests, headless scenario
# tests and end-to-end tests on a virtual X display; then the same tests
# again in a build with AddressSanitizer and UndefinedBehaviorSanitizer; then
# the fuzzers for about a minute.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/build.sh
# The libraries stand in layers: their dependency graph has no loop.
bash scripts/layers.sh build
ctest --test-dir build --output-on-failure --timeout 600 --parallel "$(nproc)"

# One clang build serves the sanitized tests and the fuzzers.
bash scripts/configure-asan.sh
cmake --build build-asan --parallel "$(nproc)"
ctest --test-dir build-asan --output-on-failure --timeout 900 --parallel "$(nproc)"

# The fuzzers, for a bounded time each, from their committed seed corpora.
bash scripts/fuzz.sh
