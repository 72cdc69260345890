#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: every tree of
# the native build (the native library and brindle; the real Windows module,
# run under Wine and by a 32-bit host; the packaged brindle), then the native
# build again under AddressSanitizer with UndefinedBehaviorSanitizer, its
# threads test under ThreadSanitizer, and the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --without-writers
# The writers matrix's writers, and the real module's Windows API built once
# into a cache: only the checks need them, so a fresh machine fetches them
# (downloads, mostly) while the graph builds. One after the other, as both
# install packages.
{ bash scripts/setup.sh && bash scripts/wine_setup.sh; } &
checks_setup=$!

# Every source keeps the repository's format.
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# One graph: the native build, then inside it the real module (cross-built,
# its PE layout checked, run by our Win32 host under Wine: Windows' loader,
# KERNEL32 and GDI), the 32-bit host that loads it under qemu-i386-static,
# and the packaged brindle, installed and moved. The module's answers must
# equal the native build's. The steps of `cmake --workflow --preset all`,
# the checks once the Wine environment is ready.
cmake --preset native
cmake --build --preset native
wait "$checks_setup"
ctest --preset all

run_suite() {  # a preset of CMakePresets.json
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
  ctest --preset "$1"
}
run_suite asan
run_suite tsan
bash scripts/fuzz.sh  # each fuzz target for 25 s; --long SECONDS for more
