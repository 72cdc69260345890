#!/usr/bin/env bash
# Installs every package the build, the tests, the real module's check, the
# release and the benchmark need, and the packages named as arguments (for
# scripts that need more). The Wine environment is scripts/wine_setup.sh's,
# which the scripts that use Wine call themselves. Safe to run again: what
# is present is skipped.
#   usage: setup.sh [--without-writers] [PACKAGE...]
# --without-writers leaves out the writers of the writers matrix, which only
# its check needs, for a caller that installs them later or not at all.
set -euo pipefail

packages=(
  build-essential cmake ninja-build clang clang-format libclang-rt-14-dev
  libgtest-dev googletest
  g++-mingw-w64-i686-win32 binutils-mingw-w64-i686 g++-multilib qemu-user-static
  g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64
  netpbm libnetpbm-dev libstb-dev gnuplot-nox
  zip unzip
)
# The writers of the writers matrix (tests/cli/writers_matrix.sh).
writers=(
  imagemagick graphicsmagick libvips-tools python3-pil python3-opencv ffmpeg
  libjpeg-turbo-progs ghostscript poppler-utils webp libopenjp2-tools libjxl-tools
)
if [[ ${1:-} == --without-writers ]]; then
  shift
else
  packages+=("${writers[@]}")
fi
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  # Waits while another apt-get holds the lock.
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update -qq
  apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi
