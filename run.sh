#!/usr/bin/env bash
# Builds Brivel Saver and runs it with the given arguments: ./run.sh /s runs
# the saver full screen, ./run.sh /c opens its configure dialog.
#
# On a machine without any display it says so and runs the saver on the
# headless display for a few virtual seconds instead, writing snapshots of
# the title and of the bouncing picture.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/build.sh >&2

if [ -z "${BRIVEL_DISPLAY:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  out="$PWD/out"
  mkdir -p "$out"
  echo "run: there is no display here; running the saver headless for 8 virtual seconds instead" >&2
  export BRIVEL_WINDIR="${BRIVEL_WINDIR:-$out/windir}"
  BRIVEL_DISPLAY=headless BRIVEL_SCREEN="${BRIVEL_SCREEN:-800x600}" BRIVEL_SCRIPT=- ./build/brivel /s <<SCRIPT || true
wait 1000
snapshot $out/title.png
wait 2000
wait 5000
snapshot $out/bouncing.png
key Escape
SCRIPT
  echo "run: snapshots written to $out/title.png and $out/bouncing.png" >&2
  exit 0
fi
exec ./build/brivel "$@"
