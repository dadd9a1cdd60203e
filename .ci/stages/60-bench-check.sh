#!/usr/bin/env bash
# The benchmark's steps on small listings: vorlant must write the same bulletin
# as the awk implementation, and a terminal run must end on the expected
# screen. Its figures are printed for the log only; nothing here is timed
# against a limit.
set -euo pipefail
cd "$(dirname "$0")/../.."
VORLANT_BENCH_MB=8 VORLANT_BENCH_SMALL_MB=4 VORLANT_BENCH_LARGE_MB=20 \
  VORLANT_BENCH_TERMINAL_LINES=20000 VORLANT_BENCH_ROUNDS=3 \
  VORLANT_BENCH_COUNT_MB=2 VORLANT_BENCH_EMPTY_LINES=100000 \
  VORLANT_BENCH_BUILD_DIR="$PWD/build/bench" \
  bash bench/run_benchmark.sh
