#!/usr/bin/env bash
# Draws the build's dependency graph of the project's own libraries and
# programs (cmake --graphviz, with CMakeGraphVizOptions.cmake) into
# build/layers.dot, prints its edges, and fails when the graph has a loop.
# Usage: scripts/layers.sh [build folder], build/ by default (configured).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --graphviz="$build/layers.dot" "$build" >/dev/null
# Every edge line ends in a comment naming both ends: "// from -> to".
pairs=$(sed -n 's|.*// \([^ ]*\) -> \([^ ]*\)$|\1 \2|p' "$build/layers.dot" | sort -u)
sed 's/ / -> /' <<<"$pairs"
if ! tsort <<<"$pairs" >/dev/null 2>"$build/layers.loops"; then
    echo "layers: the dependency graph has a loop:" >&2
    cat "$build/layers.loops" >&2
    exit 1
fi
echo "layers: $(wc -l <<<"$pairs") dependencies, no loop"
