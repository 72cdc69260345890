# Where the Wine environment lies and what is in it. Sourced by its builder
# (scripts/wine_setup.sh) and its runner (scripts/wine.sh).
# shellcheck shell=bash disable=SC2034 # each user takes what it needs

# The environment's generation: bump it when the contents change. Each
# generation has a folder of its own, so that a machine holding an older one
# builds the new one beside it: it neither uses the older one nor rebuilds
# it in place under the sources of older commits, which still use it.
readonly WINE_GENERATION=3
readonly WINE_ROOT=${BRINDLE_WINE_ROOT:-/var/cache/brindle/wine-$WINE_GENERATION}
readonly WINE_CHROOT=$WINE_ROOT/trixie
# Written by the builder once the environment ran a program; a root named by
# BRINDLE_WINE_ROOT that holds an older generation is built again.
readonly WINE_STAMP=$WINE_ROOT/ready
readonly WINE_CACHE_VERSION="brindle-wine $WINE_GENERATION: trixie, wine32:i386 with its preloader, qemu-i386, wine64"

# Inside the chroot.
readonly WINESERVER_BIN=/usr/lib/wine/wineserver64
readonly WINE_BIN=/usr/lib/wine/wine      # 32-bit, run by qemu-i386
readonly WINE64_BIN=/usr/lib/wine/wine64  # 64-bit, run natively
# Without it qemu puts Wine's loader at 0x400000, where Windows programs
# want to be; Wine then starts each program through start.exe, a second
# emulated process that doubled a run's time.
readonly WINE_PRELOADER=/usr/lib/wine/wine-preloader
readonly QEMU_BIN=/usr/bin/qemu-i386
