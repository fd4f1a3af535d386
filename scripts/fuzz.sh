#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang in build-asan/ (beside the
# sanitized tests) and runs each for a bounded time from its committed seed
# corpus (fuzz/corpus/<target>/, copied to a temporary folder so that a run
# does not grow it). Fails when any target finds a fault; the input that
# shows it is kept in build-asan/findings/<target>/ and the target's log is
# printed.
#
#   scripts/fuzz.sh                 every target, BRIVEL_FUZZ_SECONDS (13) each
#   scripts/fuzz.sh profile rc      only these targets
#
# A finding replays with: build-asan/fuzz/brivel_fuzz_<target> <file>
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${BRIVEL_FUZZ_SECONDS:-13}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(profile rc script password)

bash scripts/configure-asan.sh
cmake --build build-asan --parallel "$(nproc)" --target "${targets[@]/#/brivel_fuzz_}"

# The corpus copies and the targets' own files (TMPDIR) go in memory where
# the machine has a tmpfs; all of it goes at the end, also what a target that
# stopped on a finding could not remove itself.
work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"

failed=()
for target in "${targets[@]}"; do
  fuzzer="$PWD/build-asan/fuzz/brivel_fuzz_$target"
  findings="$PWD/build-asan/findings/$target"
  log="$PWD/build-asan/findings/$target.log"
  rm -rf "$findings"
  mkdir -p "$work/$target" "$findings"
  cp fuzz/corpus/"$target"/* "$work/$target"/
  options=()
  # The words of the input's language, where it has one.
  [ -f "fuzz/$target.dict" ] && options+=(-dict="$PWD/fuzz/$target.dict")
  # The password field takes 20 characters: longer key sequences add nothing.
  [ "$target" = password ] && options+=(-max_len=256)
  if (cd "$work" && "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${options[@]}" \
      -artifact_prefix="$findings/" -print_final_stats=1 "$work/$target" >"$log" 2>&1); then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz: $target: no finding in ${runs:-?} runs (${seconds} s)"
  else
    echo "fuzz: $target: FOUND A FAULT; the input is in $findings/" >&2
    grep -v '^#[0-9]' "$log" | tail -n 60 >&2
    failed+=("$target")
  fi
done

[ ${#failed[@]} -eq 0 ] || {
  echo "fuzz: faults found by: ${failed[*]}" >&2
  exit 1
}
