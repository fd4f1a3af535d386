#!/usr/bin/env bash
# Builds Brivel Saver and runs it with the given arguments: ./run.sh /s runs
# the saver full screen, ./run.sh /c opens its configure dialog.
#
# On a machine without any display it says so and runs the program on the
# headless display instead: the saver for a few virtual seconds, writing
# snapshots of the title and of the bouncing picture, or, for any other
# command line, the configure dialog, writing a snapshot of it.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/build.sh >&2

if [ -z "${BRIVEL_DISPLAY:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # BRIVEL_RUN_OUT names another folder for the snapshots.
  out="${BRIVEL_RUN_OUT:-$PWD/out}"
  mkdir -p "$out"
  export BRIVEL_WINDIR="${BRIVEL_WINDIR:-$out/windir}"
  export BRIVEL_DISPLAY=headless BRIVEL_SCREEN="${BRIVEL_SCREEN:-800x600}" BRIVEL_SCRIPT=-
  # The program's own rule: the whole command line is the saver switch, in
  # any case, or it asks for the configure dialog.
  line="$*"
  case "${line,,}" in
    /s | -s | s)
      echo "run: there is no display here; running the saver headless for 8 virtual seconds instead" >&2
      ./build/brivel "$@" <<SCRIPT || true
wait 1000
snapshot $out/title.png
wait 2000
wait 5000
snapshot $out/bouncing.png
key Escape
SCRIPT
      echo "run: wrote the saver's title to $out/title.png and its bouncing picture to $out/bouncing.png" >&2
      ;;
    *)
      echo "run: there is no display here; opening the configure dialog headless instead" >&2
      ./build/brivel "$@" <<SCRIPT || true
wait 500
snapshot $out/configure.png
key Escape
SCRIPT
      echo "run: wrote the configure dialog to $out/configure.png" >&2
      ;;
  esac
  exit 0
fi
exec ./build/brivel "$@"
