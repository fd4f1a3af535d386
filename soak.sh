#!/usr/bin/env bash
# Builds Brivel Saver and runs the saver headless for 24 virtual hours
# (864,000 ticks of the animation), then checks that the program holds no
# more of the platform's objects than it did after the title, and reports
# the real time and the peak memory it took.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/build.sh >&2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/windir" "$work/run"
start=$(date +%s.%N)
BRIVEL_DISPLAY=headless BRIVEL_SCREEN="${BRIVEL_SCREEN:-1024x768}" BRIVEL_WINDIR="$work/windir" \
  XDG_RUNTIME_DIR="$work/run" BRIVEL_SCRIPT=- ./build/brivel /s <<SCRIPT &
wait 3000
dump $work/start.json
wait 86400000
dump $work/end.json
key a
SCRIPT
pid=$!
peak=0
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
  [ "${rss:-0}" -gt "$peak" ] && peak=$rss
  sleep 1
done
wait "$pid"
end=$(date +%s.%N)
live() { sed -n '/"live"/,/}/p' "$1"; }
echo "soak: 24 virtual hours (864,000 ticks) in $(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.1f", b - a}') s, peak resident size ${peak} kB"
if [ "$(live "$work/start.json")" = "$(live "$work/end.json")" ]; then
  echo "soak: live objects after the title and after 24 hours are the same:"
  live "$work/end.json"
else
  echo "soak: live objects differ" >&2
  diff <(live "$work/start.json") <(live "$work/end.json") >&2
  exit 1
fi
