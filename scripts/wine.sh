#!/usr/bin/env bash
# Runs Windows programs (the real modules' hosts and tests) on this Linux
# machine under Wine, in the environment scripts/wine_setup.sh builds: 32-bit
# ones under 32-bit Wine through qemu-i386, 64-bit ones under 64-bit Wine,
# natively. The program's PE header says which.
#
#   scripts/wine.sh run PROG.exe ARGS   run PROG.exe; its exit status is ours
#   scripts/wine.sh check               exit 0 when `run` can work, else say
#                                       in one line why not
#   scripts/wine.sh start [32|64]       start the session of that width (32
#                                       when not given) that
#                                       BRINDLE_WINE_SESSION names
#   scripts/wine.sh stop                end that folder's sessions
#
# Starting Wine takes 6-12 s under qemu (its services boot), a program on a
# running Wine about a second; natively about a second and a tenth. So
# programs run in a session: user, mount and PID namespaces whose first
# process holds a booted Wine of one width. A run joins the session of its
# width in the folder that BRINDLE_WINE_SESSION names (a folder of its own:
# ctest gives the Wine tests of build/win32 and build/win64 one each, started
# and ended by the fixture tests wine_session_start and wine_session_end in
# build/win32, wine64_session_start and wine64_session_end in build/win64), and
# starts it when it is not running; without one a run has a session of its
# own for its time. A session left behind by an interrupted test run ends
# itself after ten idle minutes.
#
# Usable as CMAKE_CROSSCOMPILING_EMULATOR ("/path/to/scripts/wine.sh;run"),
# and from several processes at once (ctest -j). Exit status of `run`: the
# program's (modulo 256; an unhandled exception gives its code's low byte),
# 125 when the environment itself failed, 143 when the run was ended by a
# signal (then so is the program, with what it started).
#
# Environment:
#   BRINDLE_WINE_ROOT     the cache (default /var/cache/brindle/wine-GENERATION,
#                         scripts/wine_cache.sh)
#   BRINDLE_WINE_SESSION  the session's folder; none: a session for one run
#   BRINDLE_WINE_BIND     more host folders, colon-separated, to show inside
#   BRINDLE_WINE_HEAP_CHECK  program file names (e.g. "a.exe b.exe"): a
#                         session started now runs them with Windows' global
#                         flag FLG_HEAP_VALIDATE_ALL, which Wine honours: every
#                         heap call first checks every block of the heap, its
#                         header and the tail bytes past its end; from a
#                         damaged block on, heap calls fail (with
#                         WINEDEBUG=err+heap Wine names the block)
#   WINEDEBUG             passed on; -all unless set
#   DISPLAY               passed on; /tmp/.X11-unix is visible with /tmp
#
# Why it is built like this:
# - The 32-bit Linux programs of Wine reach qemu through binfmt_misc, whose
#   entry lives only in a user namespace of our own (Linux >= 6.7 gives each
#   user namespace its own binfmt_misc): the host's exec rules stay untouched.
# - Host folders are bind-mounted into the chroot at the same paths, inside
#   the session only, never on the host; Wine's Z: drive is the chroot's /.
# - Output bytes are passed on untouched: the C runtime writes CR LF in text
#   mode, as on Windows; a filter could not tell text from binary output.
#   Callers that compare text strip '\r' themselves.
# - Known differences from Windows: qemu gives Wine no trap number, so a
#   memory fault reaches the program as an illegal instruction (0xC000001D),
#   not an access violation; an unhandled one starts winedbg, whose report
#   (~5 s) goes to the program's output.
set -euo pipefail
SCRIPTS=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
readonly SCRIPTS
# shellcheck source=scripts/wine_cache.sh
source "$SCRIPTS/wine_cache.sh"

# Inside the chroot, one for each width; the first session of a width makes it.
readonly PREFIX_32=/var/lib/brindle/wineprefix
readonly PREFIX_64=/var/lib/brindle/wineprefix64
# 32-bit Wine's libraries and DLLs, which a 64-bit session hides: with them
# in sight 64-bit Wine gives its prefix a 32-bit system folder too, 600 MB
# and a third of the prefix's making that no 64-bit program here uses.
readonly WINE32_FOLDER=/usr/lib/i386-linux-gnu/wine
readonly IDLE_SECONDS=600
readonly IMAGE_OPTIONS='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Image File Execution Options'
readonly FLG_HEAP_VALIDATE_ALL=0x80
readonly HOLDER_NAME=brindle-wine-session
readonly ENVIRONMENT_FAILED=125
readonly ENDED_BY_SIGNAL=143
# 32-bit x86 ELF programs go to the chroot's qemu-i386.
readonly BINFMT_ENTRY=':brindle-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'$WINE_CHROOT$QEMU_BIN':F'

# The Wine of a width, set by use_width: its loader, its prefix, the folder
# its sessions hide (none for 32) and its environment on top of the
# caller's (no .NET or HTML engine offers, no desktop menu entries).
WIDTH="" WINE="" PREFIX="" HIDDEN=""
WINE_ENV=()

use_width() { # 32 or 64
  WIDTH=$1
  if ((WIDTH == 64)); then
    WINE=$WINE64_BIN PREFIX=$PREFIX_64 HIDDEN=$WINE32_FOLDER
  else
    WINE=$WINE_BIN PREFIX=$PREFIX_32 HIDDEN=""
  fi
  WINE_ENV=("WINEPREFIX=$PREFIX" "WINEARCH=win$WIDTH" "WINESERVER=$WINESERVER_BIN"
    "WINEDEBUG=${WINEDEBUG:--all}" XDG_RUNTIME_DIR=/run/user/0
    "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}")
}

note() { echo "wine.sh: $*" >&2; }

die() { # one-line reason, exit 1
  note "$*"
  exit 1
}

usage() {
  echo "usage: scripts/wine.sh run PROGRAM.exe [ARGS...] | check | start [32|64] | stop" >&2
  exit 2
}

# ---------------------------------------------------------------- checks

# Why the environment cannot run a program now, or nothing when it can.
not_ready_reason() {
  local f
  if ((EUID != 0)); then
    echo "must run as root (it uses chroot and namespaces)"
  elif ! command -v unshare >/dev/null || ! command -v nsenter >/dev/null; then
    echo "unshare/nsenter (util-linux) are missing"
  elif [[ ! -f $WINE_STAMP || $(<"$WINE_STAMP") != "$WINE_CACHE_VERSION" ]]; then
    echo "no working Wine in $WINE_ROOT: run scripts/wine_setup.sh"
  else
    for f in "$QEMU_BIN" "$WINE_BIN" "$WINE_PRELOADER" "$WINE64_BIN" "$WINESERVER_BIN"; do
      [[ -e $WINE_CHROOT$f ]] || {
        echo "$WINE_CHROOT$f is missing: run scripts/wine_setup.sh"
        return
      }
    done
  fi
}

need_ready() { # exit status when not
  local reason
  reason=$(not_ready_reason)
  [[ -z $reason ]] || {
    note "$reason"
    exit "$1"
  }
}

# The width of a Windows program, from the machine its PE header names:
# 32 for i386, 64 for x86-64; nothing for any other file.
program_width() { # program
  local pe machine
  [[ $(head -c 2 "$1") == MZ ]] || return 1
  pe=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  [[ -n $pe && $(od -An -c -j"$pe" -N4 "$1" | tr -d ' ') == 'PE\0\0' ]] || return 1
  machine=$(od -An -tx2 -j$((pe + 4)) -N2 "$1" | tr -d ' ')
  case $machine in
    014c) echo 32 ;;
    8664) echo 64 ;;
    *) return 1 ;;
  esac
}

# ---------------------------------------------------------------- inside the session
# These functions run in a new bash inside the session's namespaces, so they
# take everything they need as arguments.

# The session's first process, in new user, mount and PID namespaces: the
# binfmt_misc entry; in the chroot /proc, /dev/shm, the host's /tmp and a
# /run of the session's own, where Wine's server finds /run/user/0 and keeps
# its socket folder; an empty folder over the one to hide, if any. The
# prefix shows through an overlay whose changes stay in that /run too:
# sessions never meet, and the cache keeps the prefix its first session
# made. Then Wine boots, descriptor 3 hears "ready" and the process waits
# for Wine's server to end.
hold_session() { # binfmt folder, binfmt entry, chroot, prefix, hidden folder or "", wineserver, wine, idle seconds, env command...
  set -e
  local binfmt=$1 entry=$2 chroot=$3 prefix=$4 hidden=$5 server=$6 wine=$7 idle=$8
  shift 8
  mount -t binfmt_misc binfmt_misc "$binfmt"
  printf '%s' "$entry" >"$binfmt/register"
  mount -t proc proc "$chroot/proc"
  mount -t tmpfs -o mode=1777 tmpfs "$chroot/dev/shm"
  mount --rbind /tmp "$chroot/tmp"
  mount -t tmpfs -o mode=755 tmpfs "$chroot/run"
  mkdir -p "$chroot/run/user/0"
  [[ -z $hidden ]] || mount -t tmpfs -o mode=755 tmpfs "$chroot$hidden"
  if [[ ! -d $chroot$prefix ]]; then
    "$@" "$wine" wineboot --init 3>&-
    "$@" "$server" -w
  fi
  mkdir "$chroot/run/prefix" "$chroot/run/prefix-work"
  mount -t overlay overlay \
    -o "lowerdir=$chroot$prefix,upperdir=$chroot/run/prefix,workdir=$chroot/run/prefix-work" \
    "$chroot$prefix"
  "$@" "$server" -p"$idle" 3>&-
  "$@" "$wine" wineboot 3>&-
  echo ready >&3
  exec 3>&-
  "$@" "$server" -w
}

# Shows host folders in the chroot at the same paths. A folder a mount
# shows already (itself or one above it) is left, unless that mount shows a
# folder deleted since (perhaps made anew): then it goes, and the folder is
# bound again.
bind_folders() { # chroot, absolute folders...
  local chroot=$1 dir up
  shift
  for dir; do
    up=$dir
    while [[ -n $up ]]; do
      if mountpoint -q "$chroot$up"; then
        [[ $(stat -c %d:%i "$chroot$up") == "$(stat -c %d:%i "$up")" ]] && continue 2
        umount -l "$chroot$up"
      fi
      up=${up%/*}
    done
    mkdir -p "$chroot$dir"
    mount --rbind "$dir" "$chroot$dir"
  done
}

# Runs one of the functions above in a new bash, with its arguments.
function_command() { # function name
  printf '%s\n%s "$@"' "$(declare -f "$1")" "$1"
}

# ---------------------------------------------------------------- the session

# Closes every descriptor but 0-2: the session must hold no caller's lock or
# pipe, or whoever waits for those (ctest) would wait for the session.
close_fds() {
  local fd
  for fd in /proc/"$BASHPID"/fd/*; do
    fd=${fd##*/}
    ((fd > 2)) && eval "exec $fd>&-"
  done
  return 0
}

# The session's first process (its host PID), when it is running.
session_holder() { # session folder
  local holder
  local -a args
  read -r holder 2>/dev/null <"$1/holder" || return 1
  mapfile -d '' args 2>/dev/null <"/proc/$holder/cmdline" || return 1
  [[ ${args[3]:-} == "$HOLDER_NAME" && ${args[4]:-} == "$1/binfmt" ]] || return 1
  echo "$holder"
}

# Becomes a command inside the chroot with Wine's environment, in the
# session.
exec_in_session() { # holder, working folder, command...
  local holder=$1 folder=$2
  shift 2
  exec nsenter -t "$holder" -U -m -p -- chroot "$WINE_CHROOT" \
    /usr/bin/env --chdir="$folder" "${WINE_ENV[@]}" "$@"
}

# Starts the session and prints its first process's PID; the caller holds
# its lock. The output goes to a log, never to the caller's pipes.
session_start() { # session folder
  local dir=$1 unshare_pid holder line=""
  rm -f "$dir/holder" "$dir/ready"
  mkdir -p "$dir/binfmt" "$WINE_CHROOT${PREFIX%/*}"
  mkfifo "$dir/ready"
  (
    close_fds
    exec setsid unshare --map-root-user --mount --pid --fork --kill-child \
      bash -c "$(function_command hold_session)" "$HOLDER_NAME" "$dir/binfmt" "$BINFMT_ENTRY" \
      "$WINE_CHROOT" "$PREFIX" "$HIDDEN" "$WINESERVER_BIN" "$WINE" "$IDLE_SECONDS" \
      chroot "$WINE_CHROOT" /usr/bin/env "${WINE_ENV[@]}" 3>"$dir/ready"
  ) </dev/null >"$dir/session.log" 2>&1 &
  unshare_pid=$!
  read -r line <"$dir/ready" || true
  rm -f "$dir/ready"
  read -r holder _ 2>/dev/null <"/proc/$unshare_pid/task/$unshare_pid/children" || true
  if [[ $line != ready || -z $holder ]]; then
    note "the Wine session did not start; see $dir/session.log"
    return 1
  fi
  echo "$holder" >"$dir/holder"
  local program
  for program in ${BRINDLE_WINE_HEAP_CHECK:-}; do
    (exec_in_session "$holder" / "$WINE" reg add "$IMAGE_OPTIONS\\$program" /v GlobalFlag \
      /t REG_DWORD /d "$FLG_HEAP_VALIDATE_ALL" /f >/dev/null) || {
      note "the Wine session could not set the heap checks of $program"
      session_stop "$dir"
      return 1
    }
  done
  echo "$holder"
}

# Ends the session: killing its first process ends its PID namespace, every
# Wine process with it. The prefix keeps what its first session wrote.
session_stop() { # session folder; the caller holds its lock
  local holder
  holder=$(session_holder "$1") || return 0
  kill -KILL "$holder"
  rm -f "$1/holder"
}

# The folder that BRINDLE_WINE_SESSION names, absolute and made.
sessions_folder() {
  [[ -n ${BRINDLE_WINE_SESSION:-} ]] || die "BRINDLE_WINE_SESSION names no session folder"
  mkdir -p "$BRINDLE_WINE_SESSION"
  realpath "$BRINDLE_WINE_SESSION"
}

# The folder of the session of the width in use, inside a sessions folder; made.
width_folder() { # sessions folder
  mkdir -p "$1/win$WIDTH"
  echo "$1/win$WIDTH"
}

lock_session() { # session folder; on descriptor 8 until closed
  exec 8>"$1/lock"
  flock 8
}

# ---------------------------------------------------------------- commands

cmd_start() { # [32|64]
  case ${1:-32} in
    32 | 64) use_width "${1:-32}" ;;
    *) usage ;;
  esac
  need_ready 1
  local dir
  dir=$(width_folder "$(sessions_folder)")
  lock_session "$dir"
  session_holder "$dir" >/dev/null || session_start "$dir" >/dev/null
}

cmd_stop() {
  local sessions dir
  sessions=$(sessions_folder)
  for dir in "$sessions"/win*/; do
    [[ -d $dir ]] || continue
    dir=${dir%/}
    (
      lock_session "$dir"
      session_stop "$dir"
    )
  done
}

# The folders the program needs to see: its own, the working folder, /tmp,
# the repository and BRINDLE_WINE_BIND's. System folders are the chroot's
# own and are never covered.
folders_to_show() { # program
  local dir repo
  local -a dirs=(/tmp "$PWD" "$(dirname "$1")")
  repo=$(git -C "$SCRIPTS" rev-parse --show-toplevel 2>/dev/null) && dirs+=("$repo")
  if [[ -n ${BRINDLE_WINE_BIND:-} ]]; then
    local -a extra
    IFS=: read -r -a extra <<<"$BRINDLE_WINE_BIND"
    for dir in "${extra[@]}"; do [[ -n $dir ]] && dirs+=("$(realpath -m -- "$dir")"); done
  fi
  for dir in "${dirs[@]}"; do
    [[ -d $dir ]] || continue
    case $dir in
      / | /bin* | /boot* | /dev* | /etc* | /lib* | /proc* | /run* | /sbin* | /sys* | /usr* | /var*)
        note "not shown inside Wine (a system folder there): $dir"
        ;;
      *) echo "$dir" ;;
    esac
  done
}

cmd_run() {
  (($# >= 1)) || usage
  need_ready "$ENVIRONMENT_FAILED"
  local prog dir holder status=0
  prog=$(realpath -e -- "$1") || {
    note "no such program: $1"
    exit "$ENVIRONMENT_FAILED"
  }
  shift
  local width
  width=$(program_width "$prog") || {
    note "not a 32-bit or 64-bit x86 Windows program: $prog"
    exit "$ENVIRONMENT_FAILED"
  }
  use_width "$width"
  cd -P .
  local -a folders
  mapfile -t folders < <(folders_to_show "$prog")

  if [[ -n ${BRINDLE_WINE_SESSION:-} ]]; then
    dir=$(width_folder "$(sessions_folder)")
  else
    dir=$(mktemp -d /tmp/brindle-wine-run.XXXXXX)
    # shellcheck disable=SC2064 # the folder is known now
    trap "session_stop '$dir'; rm -rf '$dir'" EXIT
    trap 'exit "$ENDED_BY_SIGNAL"' TERM INT HUP
  fi
  lock_session "$dir"
  holder=$(session_holder "$dir") || holder=$(session_start "$dir") || exit "$ENVIRONMENT_FAILED"
  nsenter -t "$holder" -U -m -- bash -c "$(function_command bind_folders)" bind_folders \
    "$WINE_CHROOT" "${folders[@]}" || exit "$ENVIRONMENT_FAILED"
  exec 8>&-

  # In the background, so that a TERM (ctest's timeout) can end the program
  # and what it started: Wine re-parents the processes that a Windows
  # program starts to the session's first process, so they are found by a
  # mark in their environment, which Wine hands down. Stdin stays the
  # caller's.
  local mark=$$.$EPOCHSECONDS
  if [[ -e /proc/$BASHPID/fd/0 ]]; then exec 7<&0; else exec 7</dev/null; fi
  BRINDLE_WINE_RUN=$mark exec_in_session "$holder" "$PWD" "$WINE" "$prog" "$@" <&7 7<&- &
  local child=$!
  exec 7<&-
  trap 'end_run '"$mark $child" TERM INT HUP
  wait "$child" || status=$?
  trap - TERM INT HUP
  exit "$status"
}

end_run() { # mark, nsenter's PID
  local -a pids
  exec 2>/dev/null # no notices of the processes killed here
  mapfile -t pids < <(grep -lzx "BRINDLE_WINE_RUN=$1" /proc/[0-9]*/environ 2>/dev/null |
    cut -d/ -f3)
  ((${#pids[@]})) && kill -KILL "${pids[@]}"
  kill -TERM "$2" || true
  wait "$2" || true
  exit "$ENDED_BY_SIGNAL"
}

main() {
  local command=${1:-}
  (($#)) && shift
  case $command in
    run) cmd_run "$@" ;;
    check) need_ready 1 ;;
    start) cmd_start "$@" ;;
    stop) cmd_stop ;;
    *) usage ;;
  esac
}

main "$@"
