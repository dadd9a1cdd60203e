#!/usr/bin/env bash
# The Debian package as a user gets it, built with dpkg-buildpackage from a
# copy of the tree and the upstream tarball made of it, the source package
# too: its files and control data, lintian on both, Debian's hardening
# flags, an install whose program converts the sample as the built one does;
# then a manual page that renders without warnings, and the bulletin
# previews.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
source .ci/debian-package.sh

ensure_packages build-essential debhelper cmake libgtest-dev liburing-dev lintian blhc git mandoc groff-base ansilove

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "-- The demo and its preview"
cmake --workflow --preset demo > "$work/demo.out"
grep -q ' Done!' "$work/demo.out" || fail "the demo did not show ' Done!'"
grep -q "Preview written to .*/build/release/bulletin.png" "$work/demo.out" ||
  fail "the demo did not say where it wrote the preview"
cmp docs/bulletin.png build/release/bulletin.png ||
  fail "docs/bulletin.png is not the sample's preview: cp build/release/bulletin.png docs/"

echo "-- Installing right after the demo"
cmake --install build/release --prefix "$work/installed" > /dev/null ||
  fail "cmake --install failed after the demo"
[ -f "$work/installed/share/man/man1/vorlant.1.gz" ] || fail "the manual page was not installed"
! readelf -S "$work/installed/bin/vorlant" | grep -q '\.symtab' ||
  fail "the installed program is not stripped"

arch=$(dpkg --print-architecture)
out=$PWD/build/debian/$arch
echo "-- Building the package"
build_debian_package "$arch" "$out"
check_debian_package "$arch" "$out"
build/release/app/vorlant examples/quernal.txt "$work/built.bulletin" >"$work/built.screen"
cmp "$work/built.bulletin" "$out/sample.bulletin" || fail "the packaged program's bulletin differs"
cmp "$work/built.screen" "$out/sample.screen" || fail "the packaged program's screen differs"

echo "-- The manual page"
mandoc -T lint -W all man/vorlant.1 || fail "mandoc found faults in man/vorlant.1"
groff -man -ww -z man/vorlant.1 2> "$work/groff.err"
[ ! -s "$work/groff.err" ] || { cat "$work/groff.err" >&2; fail "groff warned about man/vorlant.1"; }

echo "-- The README's example is what vorlant makes of its listing"
# Prints, with CR LF line ends, the code block that follows the README line
# beginning with $1.
readme_block() {
  awk -v lead="$1" '
    index($0, lead) == 1 { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { printf "%s\r\n", $0 }' README.md
}
readme_block "This listing:" > "$work/readme.listing"
readme_block "gives this bulletin" > "$work/readme.bulletin"
[ -s "$work/readme.listing" ] || fail "no example listing found in README.md"
build/release/app/vorlant "$work/readme.listing" "$work/example.bulletin" > /dev/null ||
  fail "vorlant exited with status $? on the README's example"
diff -u "$work/readme.bulletin" "$work/example.bulletin" ||
  fail "README.md shows another bulletin than vorlant makes of its example"

echo "-- The preview test, with ansilove installed"
cmake --preset ci > /dev/null
cmake --build --preset ci --target preview_test
build/ci/tests/preview/preview_test | tee "$work/preview.out"
! grep -q '\[  SKIPPED \]' "$work/preview.out" || fail "preview cases were skipped"

echo "Package, manual page and previews checked."
echo "50-package took ${SECONDS} s"
