#!/usr/bin/env bash
# Windows x64: cross-built with Debian's mingw-w64 and run under Wine. The
# windows workflow builds the program and the tests, runs them and packs the
# zip; the program unpacked from the zip must then turn the sample into the
# same bulletin and plain output as the Debian package's program, and draw
# the same screens as the Linux build in a tmux pane.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
source .ci/debian-package.sh

ensure_packages cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 googletest groff-base tmux \
  unzip

native=$(dpkg --print-architecture)
ensure_reference_package

mkdir -p build
echo "-- The windows workflow: build, every test under Wine, the zip"
cmake --workflow --preset windows >build/windows-workflow.log 2>&1 ||
  { tail -n 100 build/windows-workflow.log; fail "the windows workflow; its log is build/windows-workflow.log"; }
grep -E '^[0-9]+% tests passed' build/windows-workflow.log

version=$(sed -n 's/^project(vorlant VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip=build/windows/vorlant-$version-windows-x64.zip
[ -f "$zip" ] || fail "no $zip"
unpacked=$PWD/build/windows-zip
rm -rf "$unpacked"
mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked"
folder=$unpacked/vorlant-$version-windows-x64
for file in vorlant.exe README.md LICENSE.txt MANUAL.txt quernal.txt; do
  [ -s "$folder/$file" ] || fail "the zip holds no $file"
done
cmp examples/quernal.txt "$folder/quernal.txt" || fail "the zip's sample differs from the source's"

echo "-- The zip's program under Wine"
status=0
(cd "$folder" && WINEDEBUG=-all /usr/lib/wine/wine64 vorlant.exe quernal.txt sample.bulletin >sample.screen) ||
  status=$?
[ "$status" -eq 0 ] || fail "the zip's program exited with $status"
cmp "$reference/sample.bulletin" "$folder/sample.bulletin" ||
  fail "the zip's program's bulletin differs from the $native package's"
cmp "$reference/sample.screen" "$folder/sample.screen" ||
  fail "the zip's program's plain output differs from the $native package's"
echo "windows: same bulletin and plain output as the $native package"

linux_program=build/ci/app/vorlant
[ -x "$linux_program" ] || cmake --workflow --preset test >/dev/null
tests/windows/compare_screens.sh "$linux_program" "$folder/vorlant.exe"
echo "57-windows took ${SECONDS} s"
