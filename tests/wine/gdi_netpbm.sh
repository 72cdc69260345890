#!/usr/bin/env bash
# The real module's pictures as GDI shows them under Wine, against netpbm:
# writes the netpbm oracle's corpus, makes netpbm's 8-bit version of each
# picture (pamdepth 255) and runs gdi_pixels over all of them in one process.
#   gdi_netpbm.sh PPM_CORPUS WORK_DIRECTORY GDI_PIXELS_COMMAND... MODULE
set -euo pipefail
corpus_tool=$1 work=$2
shift 2

command -v pamdepth >/dev/null || { echo "pamdepth is missing: run scripts/setup.sh (netpbm)"; exit 1; }
rm -rf "$work"
mkdir -p "$work"
"$corpus_tool" "$work" >"$work/manifest"
while read -r name _; do
  pamdepth 255 "$work/$name.ppm" >"$work/$name.expected.ppm"
done <"$work/manifest"
"$@" "$work"
