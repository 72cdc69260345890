#!/usr/bin/env bash
# Makes docs/screenshot.png: the shipped sample, decoded by the real module,
# in a window of screenshot/picture_window.cpp, a Windows program run under Wine
# (scripts/wine.sh) on a virtual X display of its own (Xvfb, no window
# manager). Not part of CI: the first run builds Wine's cache (minutes, by
# scripts/wine_setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

readonly sample=cli/samples/brindle.ppm
readonly output=docs/screenshot.png
readonly screen=640x480x24
readonly margin=16
readonly desktop_colour='#3a6ea5'
readonly wait_tenths=1200  # for the painted window; a cold Wine start takes long under qemu

bash scripts/setup.sh xvfb x11-apps
bash scripts/wine_setup.sh
cmake --preset native >/dev/null
cmake --build --preset native --target win32  # the module's tree, build/win32

work=$(mktemp -d)
xvfb_pid="" window_pid=""
finish() {
  rm -f "$work/ready"  # the window closes when this file goes
  if [[ -n $window_pid ]]; then
    wait "$window_pid" || true
  fi
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT

# Xvfb picks a free display and writes its number to descriptor 3.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for ((i = 0; i < 100; i++)); do
  [[ -s $work/display ]] && break
  sleep 0.1
done
[[ -s $work/display ]] || { cat "$work/xvfb.log" >&2; echo "screenshot.sh: Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(<"$work/display")
export DISPLAY

bash scripts/wine.sh run build/win32/picture_window.exe build/win32/brindle.spi "$sample" \
  "$work/ready" >"$work/window.log" 2>&1 &
window_pid=$!
for ((i = 0; i < wait_tenths; i++)); do
  [[ -s $work/ready ]] && break
  kill -0 "$window_pid" 2>/dev/null || break
  sleep 0.1
done
if [[ ! -s $work/ready ]]; then
  cat "$work/window.log" >&2
  echo "screenshot.sh: the window did not show the picture" >&2
  kill "$window_pid" 2>/dev/null || true
  exit 1
fi
read -r left top width height <"$work/ready"

# The screen, taken until two shots agree, so the X server has drawn
# everything the program painted.
shoot() { xwd -root -silent | xwdtopnm 2>/dev/null | pamdepth 255; }
shoot >"$work/previous.ppm"
for ((i = 0; i < 50; i++)); do
  sleep 0.1
  shoot >"$work/shot.ppm"
  cmp -s "$work/previous.ppm" "$work/shot.ppm" && break
  mv "$work/shot.ppm" "$work/previous.ppm"
done

# What the window shows must be the sample, pixel for pixel, each pixel
# drawn as a square of scale x scale.
scale=$((width / $(pamfile -size "$sample" | cut -d' ' -f1)))
pamcut -left "$left" -top "$top" -width "$width" -height "$height" "$work/shot.ppm" |
  pnmtoplainpnm >"$work/shown.ppm"
pnmenlarge "$scale" "$sample" | pnmtoplainpnm >"$work/expected.ppm"
if ! cmp -s "$work/shown.ppm" "$work/expected.ppm"; then
  echo "screenshot.sh: the window does not show the sample's pixels" >&2
  exit 1
fi

# The window alone, on a strip of desktop.
pnmcrop -black "$work/shot.ppm" | pnmmargin -color "$desktop_colour" "$margin" |
  pnmtopng -compression 9 >"$work/screenshot.png"
mv "$work/screenshot.png" "$output"
echo "$(realpath "$output"): the sample shown $scale times its size, pixel for pixel"
