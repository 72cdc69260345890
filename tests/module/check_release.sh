#!/usr/bin/env bash
# Makes the release from a copy of the sources in another folder under an
# unusual umask and time zone, then packs it again there under the usual
# ones, and requires the same bytes: the two zips, and each module in them,
# which must also be the module the other tests run, built in the source
# folder. It takes the packages scripts/setup.sh installed before.
#   usage: check_release.sh SOURCE_DIR TESTED_MODULE...
set -euo pipefail
source_dir=$1
shift
tested_modules=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The project's files as they are now, committed or not.
copy_sources() {
  mkdir -p "$1"
  git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
    tar -C "$source_dir" --null -T - -cf - | tar -C "$1" -xf -
}

release() {  # source copy, umask, time zone
  local log=$work/release.log
  if ! (cd "$1" && umask "$2" && TZ=$3 bash scripts/release.sh --no-setup) >"$log" 2>&1; then
    cat "$log" >&2
    echo "FAIL: scripts/release.sh failed in $1" >&2
    exit 1
  fi
}

same() {  # file, file, what they are
  if ! cmp "$1" "$2"; then
    echo "FAIL: $3 differ: $1 and $2" >&2
    exit 1
  fi
}

copy=$work/a-longer-folder/brindle-copy
copy_sources "$copy"
SOURCE_DATE_EPOCH=$(git -C "$source_dir" log -1 --format=%ct)
export SOURCE_DATE_EPOCH
release "$copy" 077 JST-9
zip=$(cd "$copy/dist" && echo brindle-*-windows.zip)
mv "$copy/dist/$zip" "$work/$zip"
# Built already: this time release.sh only packs.
release "$copy" 022 UTC

same "$work/$zip" "$copy/dist/$zip" "the two zips"
for tested in "${tested_modules[@]}"; do
  name=${tested##*/}
  unzip -p "$copy/dist/$zip" "$name" >"$work/$name"
  same "$work/$name" "$tested" "the released and the tested $name (the same build type?)"
done
echo "PASS: $zip packed alike twice; ${tested_modules[*]##*/} in it are the tested modules"
