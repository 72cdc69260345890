#!/usr/bin/env bash
# Differential fuzzing of the real module under Wine against the native
# build: both run the fuzz seeds and then the same mutations of them (one
# long process each, tests/wine/module_fuzz.cpp), and every answer, record
# and pixel hash must be equal. Needs build/ and the Windows build built
# (cmake --build --preset native) and the Wine environment
# (scripts/wine_setup.sh). The module is the one the Windows build makes:
# brindle.spi in build/win32 (the default), brindle.sph in build/win64.
#   scripts/wine_fuzz.sh                  seeds + 3,000 mutations, random seed 1 (what CI runs)
#   scripts/wine_fuzz.sh --long SECONDS   mutations for that long, random seed from the clock
#   scripts/wine_fuzz.sh [...] NATIVE_BUILD WINDOWS_BUILD
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

inputs=3000          # plus the seeds
seconds=120          # a bound on the Wine side, which is the slower
random_seed=1
if [[ ${1:-} == --long ]]; then
  seconds=${2:?usage: scripts/wine_fuzz.sh [--long SECONDS] [NATIVE_BUILD WINDOWS_BUILD]}
  inputs=4000000000
  random_seed=$(date +%s)
  shift 2
fi
native=${1:-$root/build}
windows=${2:-$root/build/win32}
module=$(echo "$windows"/brindle.sp[ih])
[[ -f $module ]] || { echo "FAIL: no module (brindle.spi or brindle.sph) in $windows"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$native/brindle_fuzz_seeds" "$work/seeds"
seeds=$work/seeds/differential
seed_count=$(ls "$seeds" | wc -l)
total=$((seed_count + inputs))

start=$(date +%s)
bash "$root/scripts/wine.sh" run "$windows/module_fuzz.exe" "$seeds" "$total" "$random_seed" \
  "$seconds" "$module" >"$work/module.txt"
elapsed=$(($(date +%s) - start))
done_inputs=$(tail -n 1 "$work/module.txt" | sed -n 's/^inputs \([0-9]*\)$/\1/p')
[[ -n $done_inputs ]] || { echo "FAIL: the Windows side stopped early"; tail -n 3 "$work/module.txt"; exit 1; }
"$native/module_fuzz" "$seeds" "$done_inputs" "$random_seed" 0 >"$work/native.txt"

if ! diff "$work/native.txt" "$work/module.txt" >"$work/diff.txt"; then
  head -n 6 "$work/diff.txt"
  echo "FAIL: the real module answers differently from the native build (< native, > module);"
  echo "      each line starts with the input's number, size and hash (random seed $random_seed)"
  exit 1
fi
echo "PASS: $done_inputs inputs ($seed_count seeds, random seed $random_seed)" \
  "in ${elapsed} s under Wine: every answer of ${module##*/} equal"
