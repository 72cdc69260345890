#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the native build,
# the real Windows module under Wine and run by a 32-bit host, and the native
# build again under AddressSanitizer with UndefinedBehaviorSanitizer and under
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/wine.sh setup  # the real module's Windows API: built once into a cache
# The Wine session outlives its last program by a minute; end it with the run.
trap 'bash scripts/wine.sh stop' EXIT

# Every source keeps the repository's format.
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

run_suite() {  # a preset of CMakePresets.json
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
  ctest --preset "$1"
}

run_suite native
# The real module: cross-built, its PE layout checked and run by our Win32
# host under Wine (Windows' loader, KERNEL32 and GDI); then loaded by our
# 32-bit host under qemu-i386-static. The answers of both must equal the
# native build's.
run_suite win32
run_suite host32
run_suite asan
run_suite tsan
bash scripts/fuzz.sh  # each fuzz target for 25 s; --long SECONDS for more
