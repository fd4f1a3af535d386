#!/usr/bin/env bash
# Configures (once) build-asan/: a clang build with AddressSanitizer and
# UndefinedBehaviorSanitizer of the whole test suite and the fuzz targets.
# A build-asan/ configured otherwise (by an older version of this script)
# is made again.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -f build-asan/build.ninja ] && ! grep -q '^BRIVEL_FUZZ:BOOL=ON$' build-asan/CMakeCache.txt; then
  rm -rf build-asan
fi
[ -f build-asan/build.ninja ] ||
  CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRIVEL_FUZZ=ON >/dev/null
