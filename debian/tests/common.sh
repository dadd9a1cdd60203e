# shellcheck shell=sh
# shellcheck disable=SC2034 # the tests that source this file use what it sets
# Sourced by the tests in this folder. Each runs the installed program in a
# scratch folder, counts the checks that fail and ends with finish.
set -eu

vorlant=/usr/bin/vorlant
sample=/usr/share/doc/vorlant/quernal.txt
tests=$(cd "$(dirname "$0")" && pwd)
# What the program makes of the sample, CR LF line ends and all.
expected_bulletin=$tests/quernal.bulletin

cd "${AUTOPKGTEST_TMP:-$(mktemp -d)}"

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
ok() { echo "ok: $*"; }
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
}

# Runs the program with the arguments given: its output in screen.out, its
# standard error in error.out, its exit status in $status.
run_vorlant() {
  status=0
  "$vorlant" "$@" >screen.out 2>error.out || status=$?
}

# The same with the program's output a pipe, read to its end.
run_vorlant_piped() {
  {
    piped_status=0
    "$vorlant" "$@" 2>error.out || piped_status=$?
    echo "$piped_status" >status.out
  } | cat >screen.out
  status=$(cat status.out)
}

# Whether error.out holds a diagnostic of the program's.
has_diagnostic() { grep -q '^vorlant: ' error.out; }

# Whether file $1 holds no escape sequence and only lines ending in CR LF.
is_plain() {
  ! grep -q "$(printf '\033')" "$1" &&
    awk '!/\r$/ { bad = 1 } END { exit bad }' "$1" &&
    [ "$(tail -c 2 "$1" | od -An -c | tr -d ' ')" = '\r\n' ]
}

# Whether the last line of file $1 shows " Done!".
ends_done() { tail -n 1 "$1" | grep -q '^ Done!'; }
