#!/usr/bin/env bash
# Builds the Wine environment that scripts/wine.sh runs Windows programs in:
# a Debian trixie tree holding 32-bit Wine 10 with qemu-i386 and 64-bit Wine
# 10, each with its own prefix, in a cache outside the source tree
# (BRINDLE_WINE_ROOT, default /var/cache/brindle/wine-GENERATION as
# scripts/wine_cache.sh numbers it; ~2.9 GB). A few minutes the first time;
# later calls find the cache and take a second.
#   scripts/wine_setup.sh
#
# Why it is built like this:
# - This machine's kernel runs no 32-bit x86 code: no 32-bit ELF, and no
#   32-bit code segment either (selector 0x23 and LDT code segments are
#   invalid), so Wine's WoW64 mode cannot work here. 32-bit Windows code
#   therefore runs under trixie's qemu-i386 (user mode), inside trixie's
#   32-bit Wine. 64-bit Windows code runs natively under trixie's 64-bit
#   Wine; one wineserver, the 64-bit one, serves both.
# - Trixie's Wine needs trixie's libc, which this bookworm system must not
#   get, so Wine lives in a tree of its own, made by mmdebstrap.
# - Wine's packages are unpacked, not installed: as packages they depend on
#   ~170 libraries (codecs, sound, cameras) that Wine only loads when asked,
#   and installing them took longer than the rest together. Its Unix side
#   needs only libc, and the 64-bit one libunwind; the 32-bit X11 and font
#   libraries are there for windows on a display (scripts/screenshot.sh).
#   64-bit Wine goes without FreeType, and says so at each start: with
#   trixie's, the first boot of its prefix never got its desktop window.
set -euo pipefail
SCRIPTS=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
readonly SCRIPTS
# shellcheck source=scripts/wine_cache.sh
source "$SCRIPTS/wine_cache.sh"

readonly NEEDED_MB=5000 # a fresh build takes 3.1 GB at its peak
readonly PACKAGES=qemu-user,libunwind8,libc6:i386,libfreetype6:i386,libfontconfig1:i386,libx11-6:i386,libxext6:i386,libxrender1:i386,libxfixes3:i386,libz-mingw-w64
readonly WINE_PACKAGES="libwine:i386 wine32:i386 wine32-preloader:i386 libwine:amd64 wine64:amd64"
# Each width's zlib, and the folder of Wine's DLLs of that width.
readonly ZLIB_DLLS="/usr/i686-w64-mingw32/lib/zlib1.dll:/usr/lib/i386-linux-gnu/wine/i386-windows
/usr/x86_64-w64-mingw32/lib/zlib1.dll:/usr/lib/x86_64-linux-gnu/wine/x86_64-windows"

note() { echo "wine_setup.sh: $*" >&2; }

die() { # one-line reason, exit 1
  note "$*"
  exit 1
}

need_disk() {
  local dir=$WINE_ROOT avail
  while [[ ! -d $dir ]]; do dir=$(dirname "$dir"); done
  avail=$(df -Pm "$dir" | awk 'NR == 2 { print $4 }')
  ((avail >= NEEDED_MB)) || die "not enough disk: $avail MB free under $dir, $NEEDED_MB MB needed"
}

# The tree, in the steps of mmdebstrap's hooks ($1 is the tree; the names
# come from the environment): Wine's packages fetched by the tree's own apt
# and unpacked; qemu's other 40 emulators gone; zlib marked as a Wine
# builtin DLL in its DOS stub, as libwine's install script does, since
# user32 needs it as one, for each width. mmdebstrap
# removes its apt lists, its downloads and /tmp when done. In a mount
# namespace of its own, so nothing it mounts can stay on the host.
build_tree() ( # folder
  export WINE_PACKAGES QEMU_BIN ZLIB_DLLS
  # shellcheck disable=SC2016 # expanded by the hooks' shell
  unshare --mount --propagation private mmdebstrap --variant=apt --architectures=amd64,i386 \
    --include="$PACKAGES" \
    --customize-hook='chroot "$1" sh -c "cd /tmp && apt-get download -q -o APT::Sandbox::User=root $WINE_PACKAGES"' \
    --customize-hook='for deb in "$1"/tmp/*.deb; do dpkg-deb -x "$deb" "$1"; done' \
    --customize-hook='find "$1/usr/bin" -name "qemu-*" ! -name "${QEMU_BIN##*/}" -delete' \
    --customize-hook='for dll in $ZLIB_DLLS; do zlib=$1${dll%:*}; { head -c 64 "$zlib"; printf "Wine builtin DLL"; head -c 16 /dev/zero; tail -c +97 "$zlib"; } >"$1${dll#*:}/zlib1.dll"; done' \
    trixie "$1"
)

# A Windows program of each width that shows the runner's contract: its
# width, its arguments, its folder, its exit status.
smoke_test() {
  local dir out status want width
  dir=$(mktemp -d /tmp/brindle-wine-smoke.XXXXXX)
  # shellcheck disable=SC2064 # the folder is known now
  trap "rm -rf '$dir'" RETURN
  cat >"$dir/smoke.c" <<'EOF'
#include <stdio.h>
#include <windows.h>
int main(int argc, char **argv) {
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  printf("%d bits, %d args, [%s], in %s\n", (int)(8 * sizeof(void *)), argc - 1,
         argc > 1 ? argv[1] : "", cwd);
  return 7;
}
EOF
  for width in 32 64; do
    local compiler=i686-w64-mingw32-gcc
    ((width == 64)) && compiler=x86_64-w64-mingw32-gcc
    "$compiler" -O2 -s -o "$dir/smoke$width.exe" "$dir/smoke.c" ||
      die "the $width-bit smoke program did not compile"
    want="$width bits, 1 args, [two words], in Z:${dir//\//\\}"
    status=0
    out=$(cd "$dir" && bash "$SCRIPTS/wine.sh" run "./smoke$width.exe" "two words" </dev/null |
      tr -d '\r') || status=$?
    [[ $status == 7 && $out == "$want" ]] ||
      die "the $width-bit smoke program failed under Wine: exit $status, output '$out'," \
        "wanted exit 7 and '$want'"
  done
}

main() {
  ((EUID == 0)) || die "must run as root (it uses chroot and namespaces)"
  mkdir -p "$WINE_ROOT"
  exec 6>"$WINE_ROOT/setup.lock"
  flock 6
  if bash "$SCRIPTS/wine.sh" check 2>/dev/null; then
    echo "wine_setup.sh: ready in $WINE_ROOT (cached)"
    return
  fi
  rm -f "$WINE_STAMP"
  # The project's packages (the Windows compiler among them) and mmdebstrap.
  bash "$SCRIPTS/setup.sh" mmdebstrap >/dev/null ||
    die "scripts/setup.sh could not install the packages it needs"
  need_disk
  local new=$WINE_CHROOT.new log=$WINE_ROOT/setup.log
  rm -rf "$new" "$WINE_CHROOT"
  note "mmdebstrap trixie with Wine and qemu (two minutes or so; log in $log)"
  build_tree "$new" >"$log" 2>&1 || die "building the tree failed; see $log"
  mv "$new" "$WINE_CHROOT"
  echo "$WINE_CACHE_VERSION" >"$WINE_STAMP"
  note "the first Wine session of each width makes its Wine prefix (about 30 s each)"
  (smoke_test) || {
    rm -f "$WINE_STAMP"
    exit 1
  }
  echo "wine_setup.sh: ready in $WINE_ROOT ($(du -sh "$WINE_ROOT/" 2>/dev/null | cut -f1), built in $SECONDS s)"
}

main "$@"
