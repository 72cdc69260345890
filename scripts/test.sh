#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the native build,
# the real Windows module run by a 32-bit host, and the native build again
# under AddressSanitizer with UndefinedBehaviorSanitizer and under
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

# Every source keeps the repository's format.
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

run_suite() {  # a preset of CMakePresets.json
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
  ctest --preset "$1"
}

run_suite native
# The real module: cross-built and its PE layout checked, then loaded by our
# 32-bit host under qemu-i386-static, whose answers must equal the native build's.
run_suite win32
run_suite host32
run_suite asan
run_suite tsan
bash scripts/fuzz.sh  # each fuzz target for 25 s; --long SECONDS for more
