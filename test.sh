#!/usr/bin/env bash
# Builds Brivel Saver and runs every test: unit tests, headless scenario
# tests, and end-to-end tests on a virtual X display.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/build.sh
ctest --test-dir build --output-on-failure --timeout 600
