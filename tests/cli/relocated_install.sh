#!/usr/bin/env bash
# The packaged brindle as a packager ships it: installed from the package
# build into a scratch prefix, which then moves. There it must still find its
# library and answer as the developer's brindle does, offer no --module, and
# no installed file may hold the path of the source tree or of a build tree.
# The installed library exports no test hook of the stand-in.
#   relocated_install.sh CMAKE PACKAGE_BUILD NATIVE_BUILD SOURCE_DIR
set -euo pipefail
cmake=$1 package=$2 native=$3 source_dir=$4
sample=$source_dir/cli/samples/brindle.ppm

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$cmake" --install "$package" --prefix "$work/first" >/dev/null
mv "$work/first" "$work/moved"
prefix=$work/moved
installed() { env -u LD_LIBRARY_PATH "$prefix/bin/brindle" "$@"; }

cmp -s <(installed about) <("$native/brindle" about) ||
  fail "the moved brindle's about differs from the native build's: $(installed about 2>&1 | head -1)"
installed decode "$sample" "$work/installed.bmp" >/dev/null
"$native/brindle" decode "$sample" "$work/native.bmp" >/dev/null
cmp -s "$work/installed.bmp" "$work/native.bmp" ||
  fail "the moved brindle decodes the sample differently from the native build"

[[ $(installed --help) != *--module* ]] || fail "the packaged brindle's help offers --module"
status=0
installed about --module brindle.spi 2>/dev/null || status=$?
((status == 2)) || fail "the packaged brindle takes --module (exit status $status)"

# Every hook's name begins with Platform (platform/platform_testing.h).
library=$(find "$prefix" -name libbrindle.so)
hooks=$(nm -D --defined-only "$library" | awk '$3 ~ /^Platform/ {print $3}')
[[ -z $hooks ]] || fail "the installed libbrindle.so exports test hooks: ${hooks//$'\n'/ }"

# Each path as it is written and as it resolves.
for tree in "$source_dir" "$package" "$native"; do
  for path in "$tree" "$(realpath "$tree")"; do
    holders=$(grep -rlaF -e "$path" "$prefix" || true)
    [[ -z $holders ]] || fail "installed files hold $path: ${holders//$prefix\//}"
  done
done
echo "PASS: $(cd "$prefix" && find . -type f | sort | tr '\n' ' ')installed, moved and run;" \
  "no path of the source or build trees in them"
