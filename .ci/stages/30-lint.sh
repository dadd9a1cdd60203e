#!/usr/bin/env bash
# Static checks over the project's own code: clang-tidy with the checks in
# .clang-tidy (every finding an error), then cppcheck. Both read the compile
# commands of the CI build and, for the fuzzers and the benchmarks, of their
# own builds (configured only).
set -euo pipefail
source .ci/lib.sh
ensure_packages cmake ninja-build clang clang-tidy cppcheck libbenchmark-dev liburing-dev

ci_build="${VORLANT_BUILD_DIR:-build/ci}"
fuzz_build="${VORLANT_FUZZ_BUILD_DIR:-build/fuzz}"
bench_build="${VORLANT_BENCH_BUILD_DIR:-build/bench}"
[ -f "$ci_build/compile_commands.json" ] || cmake --preset ci -B "$ci_build"
[ -f "$fuzz_build/compile_commands.json" ] || cmake --preset fuzz -B "$fuzz_build"
[ -f "$bench_build/compile_commands.json" ] || cmake --preset bench -B "$bench_build"
jobs="$(nproc)"
root="$(pwd)"

# Without the counts of warnings it suppressed in system headers.
tidy() {
  run-clang-tidy -quiet -p "$1" -j "$jobs" "$2" 2>&1 | { grep -v ' warnings\? generated\.$' || true; }
}

echo "clang-tidy"
tidy "$ci_build" "$root/(system|textfile|conversion|console|app|tests)/"
tidy "$fuzz_build" "$root/fuzz/"
tidy "$bench_build" "$root/bench/"

echo "cppcheck"
# readdir() is the reentrant one on Linux for a stream of one's own;
# readdir_r(), which cppcheck suggests instead, is deprecated.
for build in "$ci_build" "$fuzz_build" "$bench_build"; do
  cppcheck --enable=warning,performance,portability --error-exitcode=1 --inline-suppr --quiet \
    --library=googletest --library=posix --suppress=readdirCalled \
    --project="$build/compile_commands.json" -j "$jobs" \
    --template='{file}:{line}: {severity}: {message} [{id}]'
done
echo "clang-tidy and cppcheck found nothing"
echo "30-lint took ${SECONDS} s"
