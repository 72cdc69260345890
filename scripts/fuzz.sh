#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UBSan) in
# build-fuzz and runs each from the generated seed corpus for a bounded time.
# Runs as many targets at once as there are cores. Prints one line per
# target: runs, seconds, crashes. A crash stops the script once the targets
# running beside it end, and leaves its input in build-fuzz/crashes/.
#   scripts/fuzz.sh                  25 seconds per target (what CI runs)
#   scripts/fuzz.sh --long SECONDS   longer runs, e.g. --long 3600
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=25
if [[ ${1:-} == --long ]]; then
  seconds=${2:?usage: scripts/fuzz.sh [--long SECONDS]}
fi

targets=(header_reader memory_input file_input differential)
build=build-fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target brindle_fuzz_seeds "${targets[@]/#/fuzz_}"

rm -rf "$build/seeds"
"$build/tests/fuzz/brindle_fuzz_seeds" "$build/seeds"
mkdir -p "$build/crashes"

fuzz() {  # a target: its line, or the end of its log where it crashed
  local target=$1 corpus=$build/corpus/$1 log=$build/$1.log
  mkdir -p "$corpus"
  if ! "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -dict=tests/fuzz/ppm.dict \
    -artifact_prefix="$build/crashes/$target-" "$corpus" "$build/seeds/$target" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz_$target: crashed, input in $build/crashes/" >&2
    return 1
  fi
  sed -n "s/^Done \([0-9]*\) runs in \([0-9]*\) second.*/fuzz_$target: \1 runs in \2 s, 0 crashes/p" "$log"
}

# A target a core: each still runs its whole time, in a fraction of the wall clock.
cores=$(nproc)
for ((first = 0; first < ${#targets[@]}; first += cores)); do
  pids=() crashed=0
  for target in "${targets[@]:first:cores}"; do
    fuzz "$target" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || crashed=1; done
  ((crashed == 0)) || exit 1
done
