#!/usr/bin/env bash
# Kills vorlant with SIGKILL at random moments of a long run, again and
# again, and checks that each time the bulletin it leaves is an exact start
# of the bulletin a whole run writes: no byte wrong, none missing in the
# middle, no hole. Both ways of writing are killed: the bulletin written
# behind the run (io_uring, where the system allows it) and, with io_uring
# refused (bench/without_io_uring.cc), written by the run itself.
#
# Settings (environment):
#   VORLANT_BENCH_BUILD_DIR  build directory of the bench preset (default: build/bench)
#   VORLANT_KILL_DIR         where the listing and bulletins go (default: /dev/shm)
#   VORLANT_KILL_MB          size of the listing in MB (default: 1000)
#   VORLANT_KILLS            kills on each path (default: 20): runs that end
#                            before their kill are checked too but not counted
#   VORLANT_BENCH_SEED       seed of the generated listing (default: 1)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORLANT_BENCH_BUILD_DIR:-$root/build/bench}"
kills="${VORLANT_KILLS:-20}"
listing_mb="${VORLANT_KILL_MB:-1000}"
seed="${VORLANT_BENCH_SEED:-1}"

source "$root/.ci/lib.sh"
stage "Building with the bench preset in $build"
cmake --preset bench -B "$build" >/dev/null
cmake --build "$build"
vorlant="$build/app/vorlant"
without_io_uring="$build/bench/without_io_uring"

work="$(mktemp -d "${VORLANT_KILL_DIR:-/dev/shm}/vorlant-kill.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export LC_ALL=C

stage "A $listing_mb MB listing and the bulletin of a whole run"
"$build/bench/generate_listing" --bytes "$((listing_mb * 1000000))" --seed "$seed" "$work/listing.txt"
"$vorlant" "$work/listing.txt" "$work/good" >/dev/null
good_bytes=$(stat -c %s "$work/good")
# The kills fall within the shortest of a few whole runs.
run_us=
for _ in 1 2 3; do
  start=$EPOCHREALTIME
  "$vorlant" "$work/listing.txt" "$work/timed" >/dev/null
  us=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%d", (b - a) * 1e6 }')
  [ -n "$run_us" ] && [ "$run_us" -le "$us" ] || run_us=$us
done
rm -f "$work/timed"
echo "bulletin: $good_bytes bytes; the shortest of three whole runs took $((run_us / 1000)) ms"

failures=0
for path in behind own-time; do
  stage "$kills kills of the bulletin written $([ "$path" = behind ] && echo "behind the run" || echo "in the run's own time")"
  command=("$vorlant")
  [ "$path" = behind ] || command=("$without_io_uring" "$vorlant")
  killed=0
  for kill in $(seq "$((3 * kills))"); do
    [ "$killed" -lt "$kills" ] || break
    # Anywhere from the start to just before the end of a whole run.
    delay_us=$(awk -v seed="$RANDOM$kill" -v max="$run_us" 'BEGIN { srand(seed); printf "%d", rand() * max * 0.95 }')
    "${command[@]}" "$work/listing.txt" "$work/killed" >/dev/null &
    pid=$!
    sleep "$(awk -v us="$delay_us" 'BEGIN { printf "%.6f", us / 1e6 }')"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null && status=0 || status=$?
    kept=$(stat -c %s "$work/killed")
    # Allocated blocks below the size would tell a hole; cmp tells every
    # byte, a hole's zeros included.
    if cmp -s -n "$kept" "$work/killed" "$work/good"; then
      verdict="an exact start"
    else
      verdict="NOT an exact start"
      failures=$((failures + 1))
      cmp -n "$kept" "$work/killed" "$work/good" || true
    fi
    if [ "$status" = 137 ]; then
      killed=$((killed + 1))
      ending="killed"
    else
      ending="had ended (status $status)"
    fi
    printf '%s kill %2d at %4d ms: %s; kept %10d bytes (%5.1f%%), %s\n' "$path" "$kill" \
      "$((delay_us / 1000))" "$ending" "$kept" "$(awk -v k="$kept" -v g="$good_bytes" 'BEGIN { print 100 * k / g }')" "$verdict"
    rm -f "$work/killed"
  done
  echo "$path: $killed runs killed"
  [ "$killed" -ge "$kills" ] || { echo "FAILED: only $killed of $kills runs were killed" >&2; failures=$((failures + 1)); }
done

stage "Results"
if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed" >&2
  exit 1
fi
echo "on both paths, $kills killed runs each left an exact start of the bulletin"
