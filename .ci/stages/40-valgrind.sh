#!/usr/bin/env bash
# Runs the built program under valgrind's memcheck over a representative set
# of runs: good listings, every fuzzing seed, failing disks and limits, bad
# names, closed or broken screens, a huge line, a long run of NUL bytes, and a
# terminal. Any memory error or leak fails the stage, as does a run that ends
# with another exit status than it should.
set -euo pipefail
source .ci/lib.sh
ensure_packages valgrind bsdutils

build="${VORLANT_BUILD_DIR:-build/ci}"
vorlant="$(realpath "$build/app/vorlant")"
if [ ! -x "$vorlant" ]; then
  cmake --preset ci -B "$build"
  cmake --build "$build" --target vorlant
fi
repository="$(pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

# Exit status 99 is valgrind's own: a memory error or a leak.
memcheck=(valgrind --quiet --error-exitcode=99 --leak-check=full
  "--errors-for-leak-kinds=definite,indirect,possible")
runs=0
failures=0

# expect STATUS... -- WHAT: the status of the last run must be one of those.
expect() {
  local status=$1 what=${*: -1} allowed=("${@:2:$#-3}")
  runs=$((runs + 1))
  for want in "${allowed[@]}"; do
    if [ "$status" -eq "$want" ]; then
      echo "ok      $what"
      return
    fi
  done
  echo "FAILED  $what: exit status $status, expected ${allowed[*]}" >&2
  failures=$((failures + 1))
}

entries() {
  local n
  for ((n = 1; n <= $1; n++)); do
    printf 'Board number %-21sNode1Dunmore Bay   14.4k  24h  Free access\r\n' "$n"
  done
}

cp "$repository/examples/quernal.txt" QUERNAL.TXT
head -n 20 QUERNAL.TXT | grep -v '^\*' >NOBLOCK.TXT
{ printf '=====\r\nBOARDS\r\n\r\n'; entries 8000; printf '*end\r\n1\r\n2\r\n3\r\n4\r\n'; } >LONG.TXT
{
  printf '=====\r\nBOARDS\r\n\r\n'
  entries 50
  head -c 40000 /dev/zero | tr '\0' x
  printf '\r\n'
  entries 50
} >HUGELINE.TXT
truncate -s 64M NULS.TXT

status=0; "${memcheck[@]}" "$vorlant" quernal.txt bulletin >screen || status=$?
expect "$status" 0 -- "the sample listing, closing block and all"
status=0; "${memcheck[@]}" "$vorlant" NOBLOCK.TXT BULLETIN >screen || status=$?
expect "$status" 0 -- "a listing without a closing block"
status=0; "${memcheck[@]}" "$vorlant" LONG.TXT BULLETIN >screen || status=$?
expect "$status" 0 -- "a listing of 8,000 entries"
status=0; "${memcheck[@]}" "$vorlant" NULS.TXT BULLETIN >screen || status=$?
expect "$status" 0 -- "64 MiB of NUL bytes"
status=0; "${memcheck[@]}" "$vorlant" >screen || status=$?
expect "$status" 1 -- "no names"
status=0; "${memcheck[@]}" "$vorlant" MISSING.TXT BULLETIN >screen || status=$?
expect "$status" 1 -- "a missing listing"
status=0; "${memcheck[@]}" "$vorlant" . BULLETIN >screen || status=$?
expect "$status" 1 -- "a listing that is a folder"
status=0; "${memcheck[@]}" "$vorlant" /proc/self/mem BULLETIN >screen || status=$?
expect "$status" 1 -- "a listing that cannot be read"
status=0; "${memcheck[@]}" "$vorlant" QUERNAL.TXT NOFOLDER/BULLETIN >screen || status=$?
expect "$status" 1 -- "a bulletin in a missing folder"
status=0; "${memcheck[@]}" "$vorlant" QUERNAL.TXT QUERNAL.TXT >screen || status=$?
expect "$status" 1 -- "the listing named as the bulletin"
status=0; "${memcheck[@]}" "$vorlant" HUGELINE.TXT BULLETIN >screen || status=$?
expect "$status" 1 -- "a line over 32,767 bytes"
status=0; "${memcheck[@]}" "$vorlant" LONG.TXT /dev/full >screen || status=$?
expect "$status" 1 -- "the bulletin on a full device"
status=0; (ulimit -f 100 && "${memcheck[@]}" "$vorlant" LONG.TXT BULLETIN >screen) || status=$?
expect "$status" 1 -- "the bulletin over a file-size limit"
status=0; "${memcheck[@]}" "$vorlant" LONG.TXT BULLETIN >&- || status=$?
expect "$status" 1 -- "the screen's output closed"
status=0; "${memcheck[@]}" "$vorlant" LONG.TXT BULLETIN >/dev/full || status=$?
expect "$status" 1 -- "the screen on a full device"
status=0; "${memcheck[@]}" "$vorlant" LONG.TXT BULLETIN | head -c 10 >/dev/null || status=${PIPESTATUS[0]}
expect "$status" 1 -- "the screen's reader gone after 10 bytes"
status=0
TERM=xterm script -qec "${memcheck[*]} $vorlant QUERNAL.TXT BULLETIN" /dev/null </dev/null >screen ||
  status=$?
expect "$status" 0 -- "the sample listing on a terminal"

# Every fuzzing seed as a listing; whether it completes is the fuzzers' and
# the tests' business, memory errors are this stage's.
for seed in "$repository"/fuzz/corpus/*/*; do
  cp "$seed" SEED.TXT
  status=0; "${memcheck[@]}" "$vorlant" SEED.TXT BULLETIN >screen || status=$?
  expect "$status" 0 1 -- "seed $(basename "$(dirname "$seed")")/$(basename "$seed")"
done

echo "$runs runs under memcheck, $failures failed"
[ "$failures" -eq 0 ]
echo "40-valgrind took ${SECONDS} s"
