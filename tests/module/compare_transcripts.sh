#!/usr/bin/env bash
# Runs the native build's transcript and a host's transcript of the real
# module, and fails on the first answer in which they differ.
#   compare_transcripts.sh NATIVE_COMMAND... -- MODULE_COMMAND...
# e.g. build/module_transcript -- qemu-i386-static build/host32/module_transcript brindle.spi
set -euo pipefail
native=()
while (($#)) && [[ $1 != -- ]]; do
  native+=("$1")
  shift
done
(($#)) || { echo "usage: $0 NATIVE_COMMAND... -- MODULE_COMMAND..." >&2; exit 2; }
shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"${native[@]}" >"$work/native.txt"
"$@" >"$work/module.txt"

if ! diff -u "$work/native.txt" "$work/module.txt" >"$work/diff.txt"; then
  head -40 "$work/diff.txt"
  echo "FAIL: the real module answers differently from the native build (- native, + module)" >&2
  exit 1
fi
tail -1 "$work/module.txt" | grep -qx "end of transcript"
echo "PASS: $(wc -l <"$work/module.txt") answers of the real module equal the native build's"
