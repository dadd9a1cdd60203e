#!/usr/bin/env bash
# arm64 and armhf, cross-built with Debian's cross toolchains and run under
# qemu-user through binfmt_misc: the whole test suite for each, then its
# Debian package, built and checked as the amd64 one is, whose installed
# program must turn the sample into the same bulletin and screen as the
# amd64 package's.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
source .ci/debian-package.sh

arches=(arm64 armhf)
ensure_architectures "${arches[@]}"
ensure_packages build-essential debhelper cmake ninja-build lintian blhc qemu-user-static \
  crossbuild-essential-arm64 libgtest-dev:arm64 liburing-dev:arm64 libstdc++6:arm64 \
  crossbuild-essential-armhf libgtest-dev:armhf liburing-dev:armhf libstdc++6:armhf
register_qemu aarch64 arm

native=$(dpkg --print-architecture)
ensure_reference_package

mkdir -p build
for arch in "${arches[@]}"; do
  start=$SECONDS
  echo "-- $arch: the whole test suite under emulation"
  cmake --workflow --preset "$arch" >"build/$arch-workflow.log" 2>&1 ||
    { tail -n 100 "build/$arch-workflow.log"; fail "the $arch suite; its log is build/$arch-workflow.log"; }
  grep -E '^[0-9]+% tests passed' "build/$arch-workflow.log"

  echo "-- $arch: the Debian package"
  out=$PWD/build/debian/$arch
  build_debian_package "$arch" "$out"
  check_debian_package "$arch" "$out"
  cmp "$reference/sample.bulletin" "$out/sample.bulletin" ||
    fail "the $arch program's bulletin differs from the $native one's"
  cmp "$reference/sample.screen" "$out/sample.screen" ||
    fail "the $arch program's screen differs from the $native one's"
  echo "$arch: same bulletin and screen as $native; $((SECONDS - start)) s"
done
echo "55-cross took ${SECONDS} s"
