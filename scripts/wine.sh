#!/usr/bin/env bash
# Runs 32-bit Windows programs (the real module's hosts and tests) on this
# Linux machine, under Wine, from a cache kept outside the source tree.
#
#   scripts/wine.sh setup               build the cache once (a few minutes),
#                                       later calls take a second
#   scripts/wine.sh run PROG.exe ARGS   run PROG.exe; its exit status is ours
#   scripts/wine.sh check               exit 0 when `run` can work, else say
#                                       in one line why not (no network)
#   scripts/wine.sh start               start that session now (~6-10 s), so
#                                       that no test's time limit pays for it
#   scripts/wine.sh stop                end the Wine session that `run` keeps
#
# Usable as CMAKE_CROSSCOMPILING_EMULATOR ("/path/to/scripts/wine.sh;run"),
# and from several processes at once (ctest -j). Exit status of `run`: the
# program's (modulo 256; an unhandled exception gives its code's low byte),
# 125 when the environment itself failed, 143 when the run was ended by a
# signal (then so is the program).
#
# Environment:
#   BRINDLE_WINE_ROOT     the cache (default /var/cache/brindle/wine, ~1.5 GB)
#   BRINDLE_WINE_PERSIST  seconds the session outlives its last program
#                         (default 60); then every process and mount is gone
#   BRINDLE_WINE_BIND     more host folders, colon-separated, to show inside
#   WINEDEBUG             passed on; -all unless set
#   DISPLAY               passed on; /tmp/.X11-unix is visible with /tmp
#
# Why it is built like this:
# - This machine's kernel runs no 32-bit x86 code: no 32-bit ELF, and no
#   32-bit code segment either (selector 0x23 and LDT code segments are
#   invalid), so Wine's WoW64 mode cannot work here. 32-bit Windows code
#   therefore runs under trixie's qemu-i386 (user mode), inside trixie's
#   32-bit Wine 10; the wineserver is the native 64-bit one.
# - The 32-bit Linux programs of Wine reach qemu through binfmt_misc, whose
#   entry lives only in a user namespace of our own (Linux >= 6.7 gives each
#   user namespace its own binfmt_misc): the host's exec rules stay untouched.
# - Trixie's Wine needs trixie's libc, which this bookworm system must not
#   get, so Wine lives in a debootstrap chroot; host folders are bind-mounted
#   into it at the same paths, and Wine's Z: drive is the chroot's /.
# - Starting Wine takes 6-12 s under qemu (its services boot), a program on a
#   running wineserver about a second. So `run` keeps one session: a
#   user, mount and PID namespace whose first process holds the wineserver;
#   each run enters it. The session ends by itself BRINDLE_WINE_PERSIST
#   seconds after its last program; its mounts exist only inside it, never
#   on the host.
# - Output bytes are passed on untouched: the C runtime writes CR LF in text
#   mode, as on Windows; a filter could not tell text from binary output.
#   Callers that compare text strip '\r' themselves.
# - Known differences from Windows: qemu gives Wine no trap number, so a
#   memory fault reaches the program as an illegal instruction (0xC000001D),
#   not an access violation; an unhandled one starts winedbg, whose report
#   (~5 s) goes to the program's output.
set -euo pipefail

SELF=$(realpath "${BASH_SOURCE[0]}")
readonly SELF
readonly ROOT=${BRINDLE_WINE_ROOT:-/var/cache/brindle/wine}
readonly CHROOT=$ROOT/trixie
readonly RUNDIR=$ROOT/run
readonly PERSIST=${BRINDLE_WINE_PERSIST:-60}
# Bump when the cache's contents change; an older cache is then rebuilt.
readonly CACHE_VERSION="brindle-wine 2: trixie, wine32:i386 with its preloader, qemu-i386"
readonly PREFIX=/var/lib/brindle/wineprefix # inside the chroot
readonly XDG_DIR=/run/brindle-xdg           # inside the chroot
readonly WINESERVER_BIN=/usr/local/lib/brindle/wineserver64
readonly WINE_BIN=/usr/lib/wine/wine
# Without it qemu puts Wine's loader at 0x400000, where Windows programs
# want to be; Wine then starts each program through start.exe, a second
# emulated process that doubled a run's time.
readonly PRELOADER=/usr/lib/wine/wine-preloader
readonly QEMU_BIN=/usr/bin/qemu-i386
readonly NEEDED_MB=4000 # a fresh build takes 2.1 GB at its peak
# setup's own smoke run may use the environment before it is declared ready.
readonly READY=${_BRINDLE_WINE_READY:-$ROOT/ready}

die() { # one-line reason, exit 1
  echo "wine.sh: $*" >&2
  exit 1
}

note() { echo "wine.sh: $*" >&2; }

usage() {
  echo "usage: scripts/wine.sh setup | run PROGRAM.exe [ARGS...] | check | start | stop" >&2
  exit 2
}

# ---------------------------------------------------------------- checks

# Why this host cannot hold the environment at all, or nothing when it can.
host_unfit_reason() {
  if ((EUID != 0)); then
    echo "must run as root (it uses chroot and namespaces)"
  elif ! command -v unshare >/dev/null || ! command -v nsenter >/dev/null; then
    echo "unshare/nsenter (util-linux) are missing"
  fi
}

need_fit_host() {
  local why
  why=$(host_unfit_reason)
  [[ -z $why ]] || die "$why"
}

stamp_ok() { # $1: stamp file
  [[ -f $1 && $(<"$1") == "$CACHE_VERSION" ]]
}

# Why the environment cannot run a program now, or nothing when it can.
not_ready_reason() {
  local unfit
  unfit=$(host_unfit_reason)
  if [[ -n $unfit ]]; then
    echo "$unfit"
  elif ! stamp_ok "$READY"; then
    echo "no working Wine in $ROOT: run scripts/wine.sh setup"
  else
    local f
    for f in "$QEMU_BIN" "$WINE_BIN" "$PRELOADER" "$WINESERVER_BIN" "$PREFIX/system.reg"; do
      [[ -e $CHROOT$f ]] || {
        echo "$CHROOT$f is missing: run scripts/wine.sh setup"
        return
      }
    done
  fi
}

need_disk() {
  local dir=$ROOT avail
  while [[ ! -d $dir ]]; do dir=$(dirname "$dir"); done
  avail=$(df -Pm "$dir" | awk 'NR == 2 { print $4 }')
  ((avail >= NEEDED_MB)) || die "not enough disk: $avail MB free under $dir, $NEEDED_MB MB needed"
}

# ---------------------------------------------------------------- host packages

# The project's packages (the Windows compiler among them) and debootstrap.
need_host_tools() {
  bash "$(dirname "$SELF")/setup.sh" debootstrap >/dev/null ||
    die "scripts/setup.sh could not install the packages it needs"
}

# ---------------------------------------------------------------- the chroot

# Runs a command as plain root inside the chroot (for apt and dpkg, which
# need real users); /proc and /dev/shm exist only in this private namespace.
in_chroot_as_root() { # chroot directory, command...
  local dir=$1
  shift
  # shellcheck disable=SC2016 # expanded by the inner shell
  unshare --mount --pid --fork --kill-child bash -c '
    dir=$1; shift
    mount -t proc proc "$dir/proc"
    mount -t tmpfs -o mode=1777 tmpfs "$dir/dev/shm"
    exec chroot "$dir" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
      DEBIAN_FRONTEND=noninteractive HOME=/root LANG=C.UTF-8 "$@"' bash "$dir" "$@"
}

# Runs inside the new chroot; $1 is where the 64-bit wineserver goes.
install_script() {
  cat <<'EOF'
dpkg --add-architecture i386
apt-get update -qq
apt-get install -y -qq --no-install-recommends qemu-user libc6:i386 libfreetype6:i386 \
  libfontconfig1:i386 libx11-6:i386 libxext6:i386 libxrender1:i386 libxfixes3:i386 \
  libz-mingw-w64
mkdir /tmp/debs
cd /tmp/debs
apt-get download -qq -o APT::Sandbox::User=root libwine:i386 wine32:i386 wine32-preloader:i386 wine64
dpkg-deb -x libwine_*_i386.deb /
dpkg-deb -x wine32_*_i386.deb /
dpkg-deb -x wine32-preloader_*_i386.deb /
dpkg-deb -x wine64_*.deb wine64
install -D -m 755 wine64/usr/lib/wine/wineserver64 "$1"
# As the install script of libwine does: user32 needs zlib as a Wine
# builtin DLL, marked as such in its DOS stub.
zlib=/usr/i686-w64-mingw32/lib/zlib1.dll
{ head -c 64 $zlib; printf "Wine builtin DLL"; head -c 16 /dev/zero; tail -c +97 $zlib; } \
  >/usr/lib/i386-linux-gnu/wine/i386-windows/zlib1.dll
cd /
rm -rf /tmp/debs /usr/share/doc/libwine /usr/share/doc/wine32 /usr/share/doc/wine32-preloader
# qemu-user brings 40 emulators; one is used.
find /usr/bin -name 'qemu-*' ! -name qemu-i386 -delete
apt-get clean
rm -rf /var/lib/apt/lists/*
EOF
}

# trixie with qemu-i386 and 32-bit Wine. Wine's packages are unpacked, not
# installed: as packages they depend on ~170 libraries (codecs, sound,
# cameras) that Wine only loads when asked, and installing them took longer
# than the rest together. Its Unix side needs only libc; the X11 and font
# libraries are there for windows on a display (scripts/screenshot.sh). The 64-bit wineserver
# comes out of its package alone, without the 64-bit Wine.
build_chroot() {
  local new=$ROOT/trixie.new log=$ROOT/setup.log
  rm -rf "$new" "$CHROOT" "$ROOT/chroot-ready" "$ROOT/ready"
  note "debootstrap trixie (about a minute; log in $log)"
  if ! debootstrap --variant=minbase trixie "$new" >"$log" 2>&1; then
    if grep -qiE 'release file|resolv|download|connect|unreachable' "$log"; then
      die "cannot reach the Debian archive (debootstrap could not download trixie; see $log)"
    fi
    die "debootstrap failed; see $log"
  fi
  note "installing Wine and qemu in the chroot (about a minute)"
  in_chroot_as_root "$new" sh -euc "$(install_script)" sh "$WINESERVER_BIN" >>"$log" 2>&1 ||
    die "installing Wine in the chroot failed; see $log"
  mkdir -p "$new$XDG_DIR"
  chmod 700 "$new$XDG_DIR"
  mv "$new" "$CHROOT"
  echo "$CACHE_VERSION" >"$ROOT/chroot-ready"
}

# ---------------------------------------------------------------- namespaces

# Inside a fresh user+mount+PID namespace (not yet chrooted): sends 32-bit
# ELF programs to qemu-i386, mounts /proc, /dev/shm, the host's /tmp, and a
# private wineserver socket folder so no other namespace's server is reached.
ns_mounts() {
  local binfmt=$RUNDIR/binfmt
  mount -t binfmt_misc binfmt_misc "$binfmt"
  printf '%s' ':brindle-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'"$CHROOT$QEMU_BIN"':F' \
    >"$binfmt/register"
  mount -t proc proc "$CHROOT/proc"
  mount -t tmpfs -o mode=1777 tmpfs "$CHROOT/dev/shm"
  mount --rbind /tmp "$CHROOT/tmp"
  mount -t tmpfs -o mode=700 tmpfs "$CHROOT/tmp/.wine-0"
}

# The environment every Wine process gets, on top of the caller's.
wine_env() {
  # No .NET or HTML engine offers, no desktop menu entries.
  local overrides="mscoree,mshtml=;winemenubuilder.exe=d"
  [[ -n ${WINEDLLOVERRIDES:-} ]] && overrides+=";$WINEDLLOVERRIDES"
  printf '%s\0' "WINEPREFIX=$PREFIX" WINEARCH=win32 "WINESERVER=$WINESERVER_BIN" \
    "WINEDEBUG=${WINEDEBUG:--all}" "WINEDLLOVERRIDES=$overrides" "XDG_RUNTIME_DIR=$XDG_DIR"
}

# A command inside the chroot with Wine's environment, from within a namespace.
wine_cmd() { # command...
  local -a env
  mapfile -d '' env < <(wine_env)
  chroot "$CHROOT" /usr/bin/env "${env[@]}" "$@"
}

# The program itself, in place of this shell.
wine_exec() { # working folder, program, arguments...
  local cwd=$1 env
  shift
  mapfile -d '' env < <(wine_env)
  exec chroot "$CHROOT" /usr/bin/env --chdir="$cwd" "${env[@]}" "$WINE_BIN" "$@"
}

# Folders that must show at the same path inside; system folders are the
# chroot's own and are never covered.
ns_bind() { # absolute folders...
  local dir up
  for dir in "$@"; do
    [[ -d $dir ]] || continue
    case $dir in
      / | /bin* | /boot* | /dev* | /etc* | /lib* | /proc* | /run* | /sbin* | /sys* | /usr* | /var*)
        note "not shown inside Wine (a system folder there): $dir"
        continue
        ;;
    esac
    up=$dir
    while [[ -n $up ]]; do
      mountpoint -q "$CHROOT$up" && continue 2
      up=${up%/*}
    done
    mkdir -p "$CHROOT$dir"
    mount --rbind "$dir" "$CHROOT$dir"
  done
}

# ---------------------------------------------------------------- the session

is_holder() { # PID: is it the first process of this cache's session?
  local -a args
  mapfile -d '' args 2>/dev/null <"/proc/$1/cmdline" || return 1
  [[ ${#args[@]} == 4 && ${args[1]} == */wine.sh && ${args[2]} == _session && ${args[3]} == "$ROOT" ]]
}

session_alive() { # prints the holder's host PID when the session is up
  local holder
  read -r holder 2>/dev/null <"$RUNDIR/session.pid" || return 1
  [[ -f $RUNDIR/session.ready ]] || return 1
  is_holder "$holder" || return 1
  echo "$holder"
}

# Closes every descriptor but 0-2: the session must hold no caller's lock or
# pipe, or whoever waits for those (setup, ctest) would wait for the session.
close_fds() {
  local fd
  for fd in /proc/"$BASHPID"/fd/*; do
    fd=${fd##*/}
    ((fd > 2)) && eval "exec $fd>&-"
  done
  return 0
}

# Starts the session; the caller holds session.lock. Its output goes to a
# log, never to the caller's pipes, so ctest does not wait for it.
session_start() {
  rm -f "$RUNDIR/session.pid" "$RUNDIR/session.ready"
  mkdir -p "$RUNDIR/binfmt" /tmp/.wine-0
  (
    close_fds
    exec setsid unshare --map-root-user --mount --pid --fork --kill-child bash "$SELF" _session "$ROOT"
  ) </dev/null >"$RUNDIR/session.log" 2>&1 &
  local upid=$! holder="" i
  for ((i = 0; i < 1800; i++)); do
    [[ -z $holder ]] && holder=$(cat "/proc/$upid/task/$upid/children" 2>/dev/null || true)
    [[ -f $RUNDIR/session.ready ]] && break
    kill -0 "$upid" 2>/dev/null || die "the Wine session did not start; see $RUNDIR/session.log"
    sleep 0.1
  done
  [[ -f $RUNDIR/session.ready && -n $holder ]] ||
    die "the Wine session did not start within 3 minutes; see $RUNDIR/session.log"
  echo "${holder%% *}" >"$RUNDIR/session.pid"
  echo "${holder%% *}"
}

# PID 1 of the session. Boots Wine (so its services never hold a caller's
# pipes), then restarts the wineserver only while some run is still joining.
session_main() {
  ns_mounts
  echo "session $$ started $(date)"
  while :; do
    # Fails harmlessly when a run's Wine already started one.
    wine_cmd "$WINESERVER_BIN" -p"$PERSIST" || true
    wine_cmd "$WINE_BIN" wineboot || true
    touch "$RUNDIR/session.ready"
    wine_cmd "$WINESERVER_BIN" -w || true
    exec 8>"$RUNDIR/session.lock"
    flock 8
    if flock -n -x "$RUNDIR/usage.lock" true; then
      rm -f "$RUNDIR/session.ready" "$RUNDIR/session.pid"
      echo "session ended $(date)"
      exit 0
    fi
    exec 8>&-
    sleep 1
  done
}

# Ends every session of this cache, also one whose PID file was lost (say,
# with a deleted cache), so that setup never rebuilds under a live one.
# Wine's processes are asked first (the wineserver saves the registry);
# then the first process is killed, which ends its whole PID namespace.
# (unshare itself ignores TERM.)
session_stop() {
  local pid holder i
  for pid in /proc/[0-9]*; do
    holder=${pid#/proc/}
    is_holder "$holder" || continue
    nsenter -t "$holder" -U -m -p -- bash "$SELF" _end_wine 2>/dev/null || true
    kill -KILL "$holder" 2>/dev/null || true
    for ((i = 0; i < 50; i++)); do
      [[ -d /proc/$holder ]] || break
      sleep 0.1
    done
  done
  rm -f "$RUNDIR/session.pid" "$RUNDIR/session.ready"
}

# ---------------------------------------------------------------- commands

cmd_check() {
  local reason
  reason=$(not_ready_reason)
  [[ -z $reason ]] || die "$reason"
}

cmd_run() {
  (($# >= 1)) || usage
  local reason prog repo dir holder status cwd
  reason=$(not_ready_reason)
  [[ -z $reason ]] || { note "$reason"; exit 125; }
  prog=$(realpath -e -- "$1") || { note "no such program: $1"; exit 125; }
  shift
  cwd=$(pwd -P)
  local -a dirs=(/tmp "$cwd" "$(dirname "$prog")")
  repo=$(git -C "$(dirname "$SELF")" rev-parse --show-toplevel 2>/dev/null) && dirs+=("$repo")
  if [[ -n ${BRINDLE_WINE_BIND:-} ]]; then
    local -a extra
    IFS=: read -r -a extra <<<"$BRINDLE_WINE_BIND"
    for dir in "${extra[@]}"; do [[ -n $dir ]] && dirs+=("$(realpath -m -- "$dir")"); done
  fi

  mkdir -p "$RUNDIR"
  # A session neither starts twice nor ends while a run joins it.
  exec 8>"$RUNDIR/session.lock"
  flock 8
  holder=$(session_alive) || holder=$(session_start) || exit 125
  exec 9>"$RUNDIR/usage.lock"
  flock -s 9
  nsenter -t "$holder" -U -m -- bash "$SELF" _bind "${dirs[@]}" || exit 125
  exec 8>&-

  # In the background, so that a TERM (ctest's timeout) can end the program
  # and what it started: Wine re-parents the processes that a Windows
  # program starts to the session's first process, so they are found by a
  # mark in their environment, which Wine hands down. Stdin stays the
  # caller's.
  local mark=$$.$EPOCHSECONDS
  if [[ -e /proc/$BASHPID/fd/0 ]]; then exec 7<&0; else exec 7</dev/null; fi
  BRINDLE_WINE_RUN=$mark nsenter -t "$holder" -U -m -p -- bash "$SELF" _exec "$cwd" "$prog" "$@" \
    <&7 7<&- 9>&- &
  local child=$!
  exec 7<&-
  trap 'run_interrupted '"$mark $child" TERM INT HUP
  status=0
  wait "$child" || status=$?
  trap - TERM INT HUP
  exit "$status"
}

run_interrupted() { # mark, nsenter's PID
  local -a pids
  mapfile -t pids < <(grep -lzx "BRINDLE_WINE_RUN=$1" /proc/[0-9]*/environ 2>/dev/null |
    cut -d/ -f3)
  ((${#pids[@]})) && kill -KILL "${pids[@]}" 2>/dev/null
  kill -TERM "$2" 2>/dev/null || true
  wait "$2" 2>/dev/null || true
  exit 143
}

smoke_test() {
  local dir
  dir=$(mktemp -d /tmp/brindle-wine-smoke.XXXXXX)
  # shellcheck disable=SC2064 # the folder is known now
  trap "rm -rf '$dir'" EXIT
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
  i686-w64-mingw32-gcc -O2 -s -o "$dir/smoke.exe" "$dir/smoke.c" ||
    die "the smoke program did not compile"
  local out status=0 want
  want="32 bits, 1 args, [two words], in Z:${dir//\//\\}"
  out=$(cd "$dir" && _BRINDLE_WINE_READY=$ROOT/prefix-ready bash "$SELF" run ./smoke.exe "two words" </dev/null | tr -d '\r') || status=$?
  [[ $status == 7 && $out == "$want" ]] ||
    die "the smoke program failed under Wine: exit $status, output '$out', wanted exit 7 and '$want'"
  rm -rf "$dir"
  trap - EXIT
}

create_prefix() {
  note "creating the Wine prefix (about 30 s)"
  rm -rf "${CHROOT:?}$PREFIX" "$ROOT/prefix-ready"
  mkdir -p "$(dirname "$CHROOT$PREFIX")"
  mkdir -p "$RUNDIR/binfmt" /tmp/.wine-0
  unshare --map-root-user --mount --pid --fork --kill-child bash "$SELF" _prefix \
    >>"$ROOT/setup.log" 2>&1 || die "creating the Wine prefix failed; see $ROOT/setup.log"
  [[ -f $CHROOT$PREFIX/system.reg ]] || die "the Wine prefix was not created; see $ROOT/setup.log"
  echo "$CACHE_VERSION" >"$ROOT/prefix-ready"
}

cmd_setup() {
  need_fit_host
  mkdir -p "$ROOT"
  exec 6>"$ROOT/setup.lock"
  flock 6
  if [[ -z $(not_ready_reason) ]]; then
    echo "wine.sh: ready in $ROOT (cached)"
    return
  fi
  rm -f "$ROOT/ready"
  mkdir -p "$RUNDIR"
  (
    exec 8>"$RUNDIR/session.lock"
    flock 8
    session_stop
  )
  need_host_tools
  if ! stamp_ok "$ROOT/chroot-ready" || [[ ! -x $CHROOT$QEMU_BIN || ! -e $CHROOT$PRELOADER ]]; then
    need_disk
    build_chroot
  fi
  if ! stamp_ok "$ROOT/prefix-ready" || [[ ! -f $CHROOT$PREFIX/system.reg ]]; then
    create_prefix
  fi
  (smoke_test) || exit 1
  echo "$CACHE_VERSION" >"$ROOT/ready"
  echo "wine.sh: ready in $ROOT ($(du -sh "$ROOT/" 2>/dev/null | cut -f1), built in $SECONDS s)"
}

cmd_start() {
  cmd_check
  mkdir -p "$RUNDIR"
  exec 8>"$RUNDIR/session.lock"
  flock 8
  session_alive >/dev/null || session_start >/dev/null
}

cmd_stop() {
  need_fit_host
  [[ -d $RUNDIR ]] || return 0
  exec 8>"$RUNDIR/session.lock"
  flock 8
  session_stop
}

# ---------------------------------------------------------------- internal

main() {
  local command=${1:-}
  (($#)) && shift
  case $command in
    setup) cmd_setup ;;
    run) cmd_run "$@" ;;
    check) cmd_check ;;
    start) cmd_start ;;
    stop) cmd_stop ;;
    # Inside the namespaces:
    _session) session_main ;;
    _bind) ns_bind "$@" ;;
    _end_wine)
      wine_cmd "$WINESERVER_BIN" -k
      wine_cmd "$WINESERVER_BIN" -w
      ;;
    _exec) wine_exec "$@" ;;
    _prefix)
      ns_mounts
      wine_cmd "$WINE_BIN" wineboot --init
      wine_cmd "$WINESERVER_BIN" -w
      ;;
    *) usage ;;
  esac
}

main "$@"
