#!/usr/bin/env bash
# Builds the real modules and packs what a Windows user downloads:
#   dist/brindle-VERSION-windows.zip  brindle.spi (for 32-bit viewers), brindle.sph
#                                     (for 64-bit ones), INSTALL.txt, FORMAT.txt,
#                                     SHA256SUMS
#   dist/SHA256SUMS                   the zip's own hash
# The same sources give the same bytes wherever they lie: the modules have no
# time stamp, and the zip has fixed times and permissions, sorted entries and
# no extra fields. Times come from SOURCE_DATE_EPOCH, or else the last commit.
#   usage: release.sh [--no-setup]
# --no-setup takes the packages scripts/setup.sh installed before instead of
# running it, as the release check does: no test installs packages.
set -euo pipefail
cd "$(dirname "$0")/.."

if (($# == 0)); then
  bash scripts/setup.sh --without-writers
elif [[ $* != --no-setup ]]; then
  echo "usage: scripts/release.sh [--no-setup]" >&2
  exit 2
fi

# The version lives in plugin/version.h alone; the title text shows it as 0.00.
version_number() { sed -n "s/^#define BRINDLE_VERSION_$1 \([0-9]*\).*/\1/p" plugin/version.h; }
version=$(printf '%d.%02d' "$(version_number MAJOR)" "$(version_number MINOR)")
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}

# The same configurations scripts/test.sh tests, so the shipped bytes are the
# tested ones; the layout check, a native program, guards each file before
# it is packed.
modules=(build-release/brindle.spi build-release-win64/brindle.sph)
for preset in release release-win64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
cmake --preset native >/dev/null
cmake --build --preset native --target pe_layout_test
for module in "${modules[@]}"; do build/pe_layout_test --gtest_brief=1 "$module"; done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# Plain ASCII text with Windows line ends, so every Notepad shows it right.
windows_text() { LC_ALL=C.UTF-8 iconv -f UTF-8 -t ASCII//TRANSLIT | sed 's/$/\r/'; }

# Markdown as plain text: no code marks, links as their text, table pipes bare.
plain_text() { sed -E 's/`//g; s/\[([^]]*)\]\([^)]*\)/\1/g; s/\\\|/|/g'; }

# docs/format.md is the one description of the format: all but its title line.
format_text() {
  echo "Brindle $version: what it reads and what it refuses"
  echo
  sed 1d docs/format.md | plain_text | sed '/./,$!d'
  echo
  echo "Brindle refuses every other file: it tells the viewer that it does not"
  echo "read it, and the viewer may try its other plug-ins."
}

cp "${modules[@]}" "$stage/"
sed "s/@VERSION@/$version/g" scripts/release/install.txt | windows_text >"$stage/INSTALL.txt"
format_text | windows_text >"$stage/FORMAT.txt"
(cd "$stage" && sha256sum brindle.spi brindle.sph FORMAT.txt INSTALL.txt >SHA256SUMS)

zip=brindle-$version-windows.zip
(
  cd "$stage"
  chmod 644 ./*
  touch -d "@$epoch" ./*
  # zip stores local time: UTC makes it the same everywhere.
  ls | LC_ALL=C sort | TZ=UTC zip -X -D -q -@ "$zip"
)
rm -rf dist
mkdir dist
mv "$stage/$zip" dist/
(cd dist && sha256sum "$zip" >SHA256SUMS)
echo "$(realpath "dist/$zip"): $(wc -c <"dist/$zip") bytes"
cat dist/SHA256SUMS
