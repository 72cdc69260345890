#!/usr/bin/env bash
# scripts/wine.sh held to its contract with runner_probe.exe: the program's
# exit status and output bytes untouched, its arguments and working folder,
# standard input, 125 for a missing program, a run without a session of the
# test run, a folder deleted and made anew while the session runs, a TERM
# that ends the program and what it started, and the program and its child
# run by the Wine of the probe's width: a 32-bit one by qemu-i386, a 64-bit
# one natively by Wine's 64-bit loader.
#   runner_test.sh WINE_SH RUNNER_PROBE WIDTH WORK_DIRECTORY
set -uo pipefail
wine_sh=$1 probe=$2 width=$3 work=$4
rm -rf "$work"
mkdir -p "$work"
# A folder of its own, outside /tmp and the repository, so the session binds
# it by itself.
own=$(mktemp -d "${HOME:?}/brindle-runner-test.XXXXXX") || exit 1
trap 'rm -rf "$own"' EXIT
trap 'exit 1' TERM INT

# shellcheck source=tests/support/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

run() { bash "$wine_sh" run "$@"; }

# A host folder as Wine's Z: drive shows it.
windows_path() { echo "Z:${1//\//\\}"; }

reports() { # folder, program, words: exit 7 and the report in CR LF
  local status=0
  (cd "$1" && run "$2" report "$3") >"$work/report.txt" </dev/null || status=$?
  ((status == 7)) &&
    cmp -s "$work/report.txt" <(printf '[%s] in %s\r\n' "$3" "$(windows_path "$1")")
}

echoes_bytes() {
  head -c 100000 /dev/urandom >"$work/input.bin"
  run "$probe" echo <"$work/input.bin" >"$work/echo.bin" && cmp -s "$work/input.bin" "$work/echo.bin"
}

missing_program_is_125() {
  local status=0
  run "$work/missing.exe" 2>/dev/null || status=$?
  ((status == 125))
}

without_session() {
  local status=0
  env -u BRINDLE_WINE_SESSION bash "$wine_sh" run "$probe" report alone </dev/null \
    >"$work/alone.txt" || status=$?
  ((status == 7)) && grep -q "^\[alone\] in " "$work/alone.txt"
}

# The session keeps a folder's mount; the folder made anew is bound anew.
remade_folder_runs() {
  cp "$probe" "$own/probe.exe" && reports "$own" "$own/probe.exe" first &&
    rm -rf "$own" && mkdir "$own" && cp "$probe" "$own/probe.exe" &&
    reports "$own" "$own/probe.exe" again
}

# What runs each Wine process of the probe copied to $own (their command
# lines show the folder), one line each: qemu-i386 for 32-bit Windows code,
# wine64 for 64-bit code that runs natively.
probe_runners() {
  local file
  for file in $(grep -lsF "${own##*/}" /proc/[0-9]*/cmdline); do
    case $(readlink "${file%/cmdline}/exe") in
      */qemu-i386) echo qemu-i386 ;;
      */wine64) echo wine64 ;;
    esac
  done
}

probes_running() { probe_runners | wc -l; }

runner_of_width() { if ((width == 64)); then echo wine64; else echo qemu-i386; fi; }

term_ends_all() {
  local runner status=0 i
  rm -f "$work/ready"
  cp "$probe" "$own/probe.exe"
  bash "$wine_sh" run "$own/probe.exe" wait "$work/ready" </dev/null &
  runner=$!
  for ((i = 0; i < 600; i++)); do
    [[ -e $work/ready ]] && break
    sleep 0.1
  done
  [[ -e $work/ready ]] || return 1
  # The program and its child, each run as its width is.
  [[ $(probe_runners) == "$(printf '%s\n' "$(runner_of_width)" "$(runner_of_width)")" ]] ||
    return 1
  kill -TERM "$runner"
  wait "$runner" || status=$?
  ((status == 143 && $(probes_running) == 0))
}

check "report: exit status, words, folder and CR LF untouched" reports "$work" "$probe" "two words"
check "echo: standard input reaches the program, its bytes come back" echoes_bytes
check "a missing program: 125" missing_program_is_125
check "without a session: the run has one of its own" without_session
check "a folder deleted and made anew: bound anew" remade_folder_runs
check "TERM: 143, the program and its child gone; both ran by $(runner_of_width)" term_ends_all
checks_done
