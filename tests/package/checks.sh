# shellcheck shell=bash
# Sourced by the package checks: each check a line, "ok" or "FAIL", and the count at the end.

PASSED=0
FAILURES=0
# Usage: check WHAT COMMAND [ARG...]; the run fails at its end if any COMMAND did.
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok   $what"
    PASSED=$((PASSED + 1))
  else
    echo "FAIL $what"
    FAILURES=$((FAILURES + 1))
  fi
}

# Usage: checks_done NAME; the summary, and the status of the whole run.
checks_done() {
  echo "$1: $PASSED passed, $FAILURES failed"
  [ "$FAILURES" -eq 0 ]
}
