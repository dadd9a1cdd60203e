#!/usr/bin/env bash
# The Debian package as a user gets it: its files and control data, the
# packaged program converting the sample as the built one does, a manual page
# that renders without warnings, and the bulletin previews.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

ensure_packages dpkg-dev mandoc groff-base ansilove

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

echo "-- The demo and its preview"
cmake --workflow --preset demo > "$work/demo.out"
grep -q ' Done!' "$work/demo.out" || fail "the demo did not show ' Done!'"
grep -q "Preview written to .*/build/release/bulletin.png" "$work/demo.out" ||
  fail "the demo did not say where it wrote the preview"
cmp docs/bulletin.png build/release/bulletin.png ||
  fail "docs/bulletin.png is not the sample's preview: cp build/release/bulletin.png docs/"

echo "-- Building the package"
cmake --workflow --preset package
arch=$(dpkg --print-architecture)
deb="build/release/vorlant_1.0.0_${arch}.deb"
[ -f "$deb" ] || fail "no $deb"

echo "-- Its files"
dpkg-deb -c "$deb"
dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v '/$' | sort > "$work/files"
sort > "$work/expected-files" <<'EOF'
./usr/bin/vorlant
./usr/share/doc/vorlant/README.md
./usr/share/doc/vorlant/docs/bulletin.png
./usr/share/doc/vorlant/quernal.txt
./usr/share/man/man1/vorlant.1.gz
EOF
diff -u "$work/expected-files" "$work/files" || fail "the package holds other files than expected"

echo "-- Its control data"
dpkg-deb -I "$deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vorlant ] || fail "Package: $(field Package)"
[ "$(field Version)" = 1.0.0 ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" == ?*" <"?*"@"?*">" ]] || fail "Maintainer: $(field Maintainer)"
for library in libc6 libstdc++6; do
  [[ "$(field Depends)" == *"$library "* ]] || fail "Depends lacks $library: $(field Depends)"
done
description=$(field Description)
[ -n "$(head -n 1 <<<"$description")" ] || fail "no one-line description"
[ "$(wc -l <<<"$description")" -ge 3 ] || fail "no long description"

echo "-- The unpacked program converts the sample as the built one does"
dpkg-deb -x "$deb" "$work/root"
packaged="$work/root/usr/bin/vorlant"
! ldd "$packaged" | grep -q 'not found' || fail "the packaged program lacks a library"
"$packaged" examples/quernal.txt "$work/packaged.bulletin" > "$work/packaged.screen" ||
  fail "the packaged program exited with status $?"
build/release/app/vorlant examples/quernal.txt "$work/built.bulletin" > "$work/built.screen"
cmp "$work/built.bulletin" "$work/packaged.bulletin" || fail "the bulletins differ"
cmp "$work/built.screen" "$work/packaged.screen" || fail "the screens differ"
grep -q ' Done!' "$work/packaged.screen" || fail "the packaged program did not show ' Done!'"
cmp "$work/root/usr/share/doc/vorlant/quernal.txt" examples/quernal.txt ||
  fail "the packaged sample differs"

echo "-- The manual page"
zcat "$work/root/usr/share/man/man1/vorlant.1.gz" | cmp - man/vorlant.1 ||
  fail "the packaged manual page differs from man/vorlant.1"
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
