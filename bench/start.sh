#!/usr/bin/env bash
# The saver's start: from the exec of `brivel /s` to the first screenshot
# that shows a pixel of its title, beside the minimal SDL2 bounce
# (bench/sdl_bounce_baseline.cpp, its picture put where the title stands),
# in turn on one private black Xvfb 1024x768 with openbox as its window
# manager (installed when missing; NO_WM=1 runs without one). Each is
# started REPEATS (5) times; min/median/max in milliseconds.
#
#   bench/start.sh [BUILD_DIR]      default: build/
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
repeats=${REPEATS:-5}
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

[ -x "$build/brivel" ] && [ -x "$build/bench/sdl_bounce_baseline" ] ||
  { echo "start.sh: build/brivel and build/bench/sdl_bounce_baseline are needed (bash scripts/build.sh)"; exit 1; }
command -v Xvfb >/dev/null || { echo "start.sh: Xvfb is missing (apt-get install xvfb)"; exit 1; }
c++ -O2 -std=c++20 "$src/bench/start_probe.cpp" -lX11 -o "$work/start_probe"

mkfifo "$work/fd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -br -nolisten tcp 3>"$work/fd" >/dev/null 2>&1 &
pids+=($!)
read -r n <"$work/fd"
export DISPLAY=":$n"
export BRIVEL_WINDIR="$work/windows" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$BRIVEL_WINDIR" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

wm=none
if [ -z "${NO_WM:-}" ]; then
  if ! command -v openbox >/dev/null; then
    apt-get install -y --no-install-recommends openbox >/dev/null 2>&1 ||
      echo "start.sh: openbox could not be installed; running without a window manager"
  fi
  if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
    wm=openbox
  fi
fi
echo "Xvfb 1024x768, window manager: $wm, $repeats starts each"

# The title's rectangle: 370 x 361 in the middle of the screen.
region=(327 204 370 361)
summary() {  # name, then the figures
  local name=$1; shift
  printf '%s\n' "$@" | sort -n | awk -v n="$name" '
    { v[NR] = $1 }
    END { printf "%-22s min %6.1f  median %6.1f  max %6.1f ms\n", n, v[1], v[int((NR + 1) / 2)], v[NR] }'
}
saver=() base=()
for _ in $(seq "$repeats"); do
  saver+=("$("$work/start_probe" "${region[@]}" "$build/brivel" /s)")
  base+=("$(SDL_FRAMEBUFFER_ACCELERATION=0 "$work/start_probe" "${region[@]}" \
    "$build/bench/sdl_bounce_baseline" --mode rects --keep --pos 327,204)")
done
summary "brivel /s" "${saver[@]}"
summary "minimal SDL bounce" "${base[@]}"
