#!/usr/bin/env bash
# Fuzzes the reader and the whole conversion for a bounded time each, starting
# from the checked-in seed listings. Any crash, broken check, leak, hang or
# sanitizer report fails the stage, and the input that caused it is kept.
set -euo pipefail
source .ci/lib.sh
ensure_packages cmake ninja-build clang libclang-rt-14-dev liburing-dev

build="${VORLANT_FUZZ_BUILD_DIR:-build/fuzz}"
seconds="${VORLANT_FUZZ_SECONDS:-60}"

cmake --preset fuzz -B "$build"
cmake --build "$build"

# New inputs go to a scratch folder, so the checked-in seeds stay as they are.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
artifacts="$build/fuzz/artifacts"
mkdir -p "$artifacts"

for target in text_line_reader conversion; do
  mkdir "$scratch/$target"
  log="$build/fuzz/$target.log"
  echo "Fuzzing $target for ${seconds} s"
  if ! "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/${target}-" \
    "$scratch/$target" "fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "$target: the fuzzer found a fault; the input is in $artifacts" >&2
    exit 1
  fi
  grep -E '^#[0-9]+[[:space:]]+DONE' "$log"
  grep -E '^stat::number_of_executed_units' "$log"
done
echo "20-fuzz took ${SECONDS} s"
