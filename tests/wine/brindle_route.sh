#!/usr/bin/env bash
# brindle --module under Wine: the native brindle hands the command to its
# Windows build of the module's width, which loads the real module with
# LoadLibraryA, and the answers equal the native library's byte for byte.
#   brindle_route.sh NATIVE_BRINDLE MODULE PICTURE WORK_DIRECTORY
set -uo pipefail
brindle=$1 module=$2 picture=$3 work=$4
rm -rf "$work"
mkdir -p "$work"

# shellcheck source=tests/support/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

same_output() {  # arguments of brindle; with and without the module
  cmp -s <("$brindle" "$@" 2>&1) <("$brindle" "$@" --module "$module" 2>&1)
}

# Only the Windows builds name LoadLibraryA: the command went to Windows'
# loader (a file that is no module goes to the 32-bit one's).
refused_by_windows_loader() {
  ! "$brindle" about --module "$work/missing.spi" 2>"$work/refusal.txt" &&
    grep -q "LoadLibraryA cannot load" "$work/refusal.txt"
}

check "about: the same texts" same_output about
check "info: the same size" same_output info "$picture"
check "probe --handle: the same verdict" same_output probe --handle "$picture"
check "a missing module: refused by LoadLibraryA" refused_by_windows_loader
# Each form writes BMP files of its own, so a decode that fails cannot pass
# on files an earlier one left.
same_bmp() {  # brindle's decode options
  local stem="$work/decode${1:-}"
  "$brindle" decode "$@" "$picture" "$stem.native.bmp" &&
    "$brindle" decode "$@" "$picture" "$stem.module.bmp" --module "$module" &&
    cmp -s "$stem.native.bmp" "$stem.module.bmp"
}

for form in "" --memory; do
  check "decode ${form:-by name}: the same BMP file" same_bmp $form
done

# Wine is shown the folders of the command's files, wherever they lie, the
# module's too when an option's value names it; here two outside the working
# folder, /tmp and the repository.
outside=$(mktemp -d "${HOME:?}/brindle-route.XXXXXX") || exit 1
module_outside=$(mktemp -d "${HOME:?}/brindle-route-module.XXXXXX") || exit 1
trap 'rm -rf "$outside" "$module_outside"' EXIT
outside_decode() {
  cp "$picture" "$outside/picture.ppm" && cp "$module" "$module_outside/" &&
    "$brindle" decode "$outside/picture.ppm" "$outside/native.bmp" &&
    "$brindle" decode "$outside/picture.ppm" "$outside/module.bmp" \
      --module="$module_outside/${module##*/}" &&
    cmp -s "$outside/native.bmp" "$outside/module.bmp"
}
check "decode and module in folders of their own: the same BMP file" outside_decode
checks_done
