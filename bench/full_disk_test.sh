#!/usr/bin/env bash
# Fills a small file system with a bulletin, once written behind the run
# (io_uring) and once with io_uring refused (bench/without_io_uring.cc), and
# checks that both runs end alike: the same bulletin, byte for byte (an exact
# start of the whole one, as far as the file system took it), the same
# diagnostic on standard error, the same ending of the screen (the usage text
# and "Disk full") and the same exit status. Written behind, the failure is
# seen a few buffers after the write that failed, so the screen may show
# more progress passes before that ending. On ext4, how much of a full disk
# a file gets depends on how its blocks were reserved: there the two
# bulletins need only both be exact starts.
# Needs root: the file systems are a tmpfs mounted with size= and an ext4
# image on a loop device, each made and removed here.
#
# Settings (environment):
#   VORLANT_BENCH_BUILD_DIR  build directory of the bench preset (default: build/bench)
#   VORLANT_FULL_MB          size of each file system in MiB (default: 8)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORLANT_BENCH_BUILD_DIR:-$root/build/bench}"
size_mb="${VORLANT_FULL_MB:-8}"

source "$root/.ci/lib.sh"
ensure_packages e2fsprogs
stage "Building with the bench preset in $build"
cmake --preset bench -B "$build" >/dev/null
cmake --build "$build"
vorlant="$build/app/vorlant"
without_io_uring="$build/bench/without_io_uring"

work="$(mktemp -d)"
mounted=()
cleanup() {
  for point in "${mounted[@]}"; do umount "$point" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A listing whose bulletin is about three times the file system's size.
"$build/bench/generate_listing" --bytes "$((size_mb * 3 * 1000000))" --seed 1 "$work/listing.txt"
"$vorlant" "$work/listing.txt" "$work/good" >/dev/null

mkdir "$work/tmpfs" "$work/ext4"
mount -t tmpfs -o "size=${size_mb}m" vorlant-full "$work/tmpfs"
mounted+=("$work/tmpfs")
truncate -s "${size_mb}M" "$work/ext4.img"
mkfs.ext4 -q -F "$work/ext4.img"
mount -o loop "$work/ext4.img" "$work/ext4"
mounted+=("$work/ext4")

failures=0
for fs in tmpfs ext4; do
  stage "A full $fs of $size_mb MiB"
  for path in behind own-time; do
    command=("$vorlant")
    [ "$path" = behind ] || command=("$without_io_uring" "$vorlant")
    rm -f "$work/$fs/bulletin"
    status=0
    (cd "$work/$fs" && "${command[@]}" "$work/listing.txt" bulletin >"$work/$path.out" 2>"$work/$path.err") ||
      status=$?
    cp "$work/$fs/bulletin" "$work/$path.bulletin"
    rm -f "$work/$fs/bulletin"
    kept=$(stat -c %s "$work/$path.bulletin")
    echo "$path: exit status $status; bulletin $kept bytes; standard error: $(cat "$work/$path.err")"
    # The screen without its progress passes (a spinner line and a
    # "Converting" line each): the banner, the usage text and what follows.
    tr -d '\r' <"$work/$path.out" | grep -a -v -x -E '[-\\|/]|Converting .*' >"$work/$path.ending"
    echo "$path: screen ends: $(tail -c 40 "$work/$path.out" | tr '\r\n' '  ')"
    echo "$status" >"$work/$path.status"
    grep -q -a -x "Disk full" "$work/$path.ending" || { echo "FAILED: the $path run did not report a full disk" >&2; failures=$((failures + 1)); }
    if ! cmp -s -n "$kept" "$work/$path.bulletin" "$work/good"; then
      echo "FAILED: the $path bulletin is not an exact start of the whole one" >&2
      failures=$((failures + 1))
    fi
  done
  parts=(ending err status)
  [ "$fs" != tmpfs ] || parts+=(bulletin)
  for part in "${parts[@]}"; do
    if ! cmp -s "$work/behind.$part" "$work/own-time.$part"; then
      echo "FAILED: on $fs the two runs differ in their $part" >&2
      failures=$((failures + 1))
    fi
  done
  [ "$failures" -ne 0 ] || echo "$fs: the same ${parts[*]} on both paths"
done

stage "Results"
if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed" >&2
  exit 1
fi
echo "both paths end alike on a full tmpfs and a full ext4"
