#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UBSan) in
# build-asan, beside the tests built there, and runs each from the generated
# seed corpus for a bounded time.
# Runs as many targets at once as there are cores. Prints one line per
# target: runs, seconds, crashes. A crash stops the script once the targets
# running beside it end, and leaves its input in build-asan/crashes/.
#   scripts/fuzz.sh                  25 seconds per target (what CI runs)
#   scripts/fuzz.sh --long SECONDS   longer runs, e.g. --long 3600
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=25
if [[ ${1:-} == --long ]]; then
  seconds=${2:?usage: scripts/fuzz.sh [--long SECONDS]}
fi

build=build-asan
cmake --preset asan >/dev/null
cmake --build --preset fuzz

rm -rf "$build/seeds"
"$build/brindle_fuzz_seeds" "$build/seeds"
mkdir -p "$build/crashes"
# A seed folder per target, as tests/fuzz/CMakeLists.txt lists them.
targets=()
for folder in "$build"/seeds/*/; do
  targets+=("$(basename "$folder")")
done

fuzz() {  # a target, in its own process; its output in its log
  local target=$1
  mkdir -p "$build/corpus/$target"
  exec "$build/fuzz_$target" -max_total_time="$seconds" -dict=tests/fuzz/ppm.dict \
    -artifact_prefix="$build/crashes/$target-" "$build/corpus/$target" "$build/seeds/$target" \
    >"$build/$target.log" 2>&1
}

# A target a core, side by side, each for its whole time; the results in the
# targets' order. The fuzzers end with the script.
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
trap 'exit 143' TERM INT
cores=$(nproc)
for ((first = 0; first < ${#targets[@]}; first += cores)); do
  batch=("${targets[@]:first:cores}")
  pids=()
  for target in "${batch[@]}"; do
    fuzz "$target" &
    pids+=($!)
  done
  crashed=0
  for i in "${!batch[@]}"; do
    log=$build/${batch[i]}.log
    if wait "${pids[i]}"; then
      sed -n "s/^Done \([0-9]*\) runs in \([0-9]*\) second.*/fuzz_${batch[i]}: \1 runs in \2 s, 0 crashes/p" "$log"
    else
      tail -n 40 "$log"
      echo "fuzz_${batch[i]}: crashed, input in $build/crashes/" >&2
      crashed=1
    fi
  done
  ((crashed == 0)) || exit 1
done
