#!/usr/bin/env bash
# Runs the speed benchmark (bench/) on the native build and writes its
# table to docs/benchmark.md and its chart to docs/benchmark.png; then, where
# scripts/wine.sh can run Windows programs, times the real module under Wine
# (bench/module_bench.cpp) and adds its table. Not part of the tests; it
# takes several minutes. Extra arguments go to the native benchmark, e.g.
# --pictures=1920x1080 or --seconds=2.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset bench >/dev/null
cmake --build --preset bench --target brindle_bench

chart_data=$(mktemp)
module_table=$(mktemp)
trap 'rm -f "$chart_data" "$module_table"' EXIT
build-bench/brindle_bench --markdown=docs/benchmark.md --chart-data="$chart_data" "$@"
gnuplot -e "data='$chart_data'; output='docs/benchmark.png'" bench/chart.gnuplot
echo "wrote docs/benchmark.md and docs/benchmark.png"

if ! bash scripts/wine_setup.sh >/dev/null; then
  echo "bench.sh: no Wine here (scripts/wine_setup.sh failed); the real module's table is left out"
  exit 0
fi
cmake --preset bench-win32 >/dev/null
cmake --build --preset bench-win32 --target brindle_module module_bench
bash scripts/wine.sh run build-bench-win32/module_bench.exe build-bench-win32/brindle.spi \
  >"$module_table"
{
  printf '\n## The real module under Wine\n\n'
  printf '%s\n' "brindle.spi loaded by bench/module_bench.cpp, a Windows program" \
    "run by scripts/wine.sh, against floors measured the same way there. That runs Wine's" \
    "32-bit code, the module's and the floors' alike, through qemu-i386, so these figures are" \
    "those of the emulator, not of a processor: ratios by the wall clock, median of" \
    "interleaved rounds."
  printf '\n'
  cat "$module_table"
} >>docs/benchmark.md
echo "added the real module's table under Wine to docs/benchmark.md"
