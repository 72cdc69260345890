# Named checks of a shell test, counted. Sourced by the tests that use it.
#   check LABEL COMMAND...   runs the command; a failure prints FAIL LABEL
#   checks_done              prints the counts; fails when a check failed
# shellcheck shell=bash
passed=0
failed=0

check() { # label, then a command that succeeds when the check holds
  local label=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    echo "FAIL $label"
    failed=$((failed + 1))
  fi
}

checks_done() {
  echo "$passed passed, $failed failed"
  ((failed == 0))
}
