#!/usr/bin/env bash
# The real module on emulated processors, from a Pentium II to a Haswell:
# for each, which sample loops it runs, that its bitmaps and its transcript
# equal the native build's, and that it uses no instruction the processor
# lacks (qemu stops the program on one).
#
# Which loops ran is read from qemu's log of the instructions it translated:
# the static host lies below 0x10000000 (linked at 0x08048000), so code at
# higher addresses is the module's, mapped by our loader. Its widest vector
# registers tell the set: ymm registers AVX2, byte shuffles (pshufb) SSSE3,
# xmm registers SSE2, none the portable loops.
#
# Usage: processor_choice.sh QEMU HOST32_BRINDLE HOST32_TRANSCRIPT MODULE
#                            NATIVE_BRINDLE NATIVE_TRANSCRIPT SAMPLE_PPM
set -euo pipefail
qemu=$1 host_brindle=$2 host_transcript=$3 module=$4
native_brindle=$5 native_transcript=$6 sample=$7

# Each processor with the set it must run. A Sandy Bridge has AVX but not
# AVX2; a Haswell without XSAVE has AVX2, but its system saves no ymm
# registers and asking which it saves (xgetbv) is an illegal instruction.
# shellcheck disable=SC2054 # the comma is qemu's: a model less a feature
processors=(pentium2:Portable pentium3:Portable coreduo:SSE2 core2duo:SSSE3 SandyBridge:SSSE3
  Haswell:AVX2 Haswell,-xsave:SSSE3)
# name:maximum: one picture for each kind of loop (taken unchanged, one-byte
# table and multiply, two-byte 65535 and quotients below and above 2^14),
# wide enough for every chunk size and a tail.
pictures=(swap:255 table:15 divide:100 full-words:65535 words:1023 words-large:40000)
width=101
height=6

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The pixel bytes come from the end of the shipped sample picture.
for picture in "${pictures[@]}"; do
  name=${picture%:*} max=${picture#*:}
  sample_bytes=1
  ((max > 255)) && sample_bytes=2
  { printf 'P6\n%d %d\n%d\n' "$width" "$height" "$max"
    tail -c $((width * height * 3 * sample_bytes)) "$sample"; } >"$work/$name.ppm"
  "$native_brindle" decode "$work/$name.ppm" "$work/$name.native.bmp" >/dev/null
done
"$native_transcript" >"$work/native_transcript.txt"

set_seen() {  # qemu log
  local module_code
  module_code=$(grep -E '^0x[1-9a-f][0-9a-f]{7}:' "$1" || true)
  if grep -q '%ymm' <<<"$module_code"; then echo AVX2
  elif grep -qE '\spshufb\s' <<<"$module_code"; then echo SSSE3
  elif grep -q '%xmm' <<<"$module_code"; then echo SSE2
  else echo Portable
  fi
}

failures=0
for entry in "${processors[@]}"; do
  cpu=${entry%:*} expected=${entry#*:}
  : >"$work/$cpu.log"
  for picture in "${pictures[@]}"; do
    name=${picture%:*}
    "$qemu" -cpu "$cpu" -d in_asm -D "$work/run.log" "$host_brindle" decode "$work/$name.ppm" \
      "$work/$name.$cpu.bmp" --module "$module" >/dev/null 2>"$work/stderr" ||
      { echo "FAIL: $cpu: decoding $name stopped: $(grep -v warning "$work/stderr" | head -1)"; exit 1; }
    cat "$work/run.log" >>"$work/$cpu.log"
    cmp -s "$work/$name.native.bmp" "$work/$name.$cpu.bmp" ||
      { echo "FAIL: $cpu: the bitmap of $name differs from the native build's"; failures=$((failures + 1)); }
  done
  bash "$(dirname "$0")/compare_transcripts.sh" cat "$work/native_transcript.txt" \
    -- "$qemu" -cpu "$cpu" "$host_transcript" "$module" ||
    { echo "FAIL: $cpu: the transcript differs from the native build's"; failures=$((failures + 1)); }
  seen=$(set_seen "$work/$cpu.log")
  echo "$cpu: $seen loops (expected $expected)"
  [[ $seen == "$expected" ]] || failures=$((failures + 1))
done
((failures == 0)) || { echo "FAIL: $failures checks"; exit 1; }
echo "PASS: every processor ran its loops and gave the native build's bytes"
