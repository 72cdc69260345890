#!/usr/bin/env bash
# Runs the speed benchmark (bench/) on the native build and writes its
# table to docs/benchmark.md and its chart to docs/benchmark.png; then, where
# scripts/wine.sh can run Windows programs, times the real modules under Wine
# (bench/module_bench.cpp), brindle.sph natively under 64-bit Wine and
# brindle.spi under 32-bit Wine through qemu, and adds their tables. Not part
# of the tests; it takes several minutes. Extra arguments go to the native benchmark, e.g.
# --pictures=1920x1080 or --seconds=2.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --without-writers
cmake --preset bench >/dev/null
cmake --build --preset bench --target brindle_bench

chart_data=$(mktemp)
module_table=$(mktemp)
trap 'rm -f "$chart_data" "$module_table"' EXIT
# The section "The packaged brindle" is measured apart (it says how), so a
# rerun keeps it, after the native benchmark's table.
packaged_section=$(awk '/^## /{keep = ($0 == "## The packaged brindle")} keep' docs/benchmark.md)
build-bench/brindle_bench --markdown=docs/benchmark.md --chart-data="$chart_data" "$@"
if [[ -n $packaged_section ]]; then
  printf '\n%s\n' "$packaged_section" >>docs/benchmark.md
fi
gnuplot -e "data='$chart_data'; output='docs/benchmark.png'" bench/chart.gnuplot
echo "wrote docs/benchmark.md and docs/benchmark.png"

if ! bash scripts/wine_setup.sh >/dev/null; then
  echo "bench.sh: no Wine here (scripts/wine_setup.sh failed); the real modules' tables are left out"
  exit 0
fi

# A real module's table: its benchmark, built by the preset, run under Wine.
module_table() { # preset, module file, heading, paragraph...
  local preset=$1 module=$2 heading=$3
  shift 3
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target brindle_module module_bench
  local began ended
  began=$(cut -d' ' -f1 /proc/loadavg)
  bash scripts/wine.sh run "build-$preset/module_bench.exe" "build-$preset/$module" >"$module_table"
  ended=$(cut -d' ' -f1 /proc/loadavg)
  {
    printf '\n## %s\n\n' "$heading"
    printf '%s\n' "$@"
    printf 'Load average %s as it began, %s as it ended.\n\n' "$began" "$ended"
    cat "$module_table"
  } >>docs/benchmark.md
  echo "added the table of $module under Wine to docs/benchmark.md"
}

module_table bench-win64 brindle.sph "The 64-bit module under 64-bit Wine" \
  "brindle.sph loaded by bench/module_bench.cpp, a 64-bit Windows program run by" \
  "scripts/wine.sh, against floors measured the same way there: Windows' heap and" \
  "file calls as 64-bit Wine implements them, on this processor at its own speed." \
  "Ratios by the wall clock, median of interleaved rounds."
module_table bench-win32 brindle.spi "The 32-bit module under Wine" \
  "brindle.spi loaded by bench/module_bench.cpp, a Windows program" \
  "run by scripts/wine.sh, against floors measured the same way there. That runs Wine's" \
  "32-bit code, the module's and the floors' alike, through qemu-i386, so these figures are" \
  "those of the emulator, not of a processor: ratios by the wall clock, median of" \
  "interleaved rounds."
