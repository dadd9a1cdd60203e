#!/usr/bin/env bash
# What the Debian archive asks of the package beyond a binary that builds:
# the example systemd units verified and their exposure scored, autopkgtest
# run on the built package installed on this machine, and a second build of
# the source package, at another path, by another user, in another
# environment, that must give the same .deb files byte for byte.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
source .ci/debian-package.sh

ensure_packages build-essential debhelper cmake libgtest-dev liburing-dev lintian blhc git \
  autopkgtest diffoscope-minimal systemd man-db

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "-- The example systemd units"
units=(examples/systemd/vorlant-bulletin.service examples/systemd/vorlant-bulletin.timer)
# The manual page they name is looked for by the autopkgtest, where the
# package is installed. systemd-analyze warns with exit status 0, so anything
# it prints fails.
systemd-analyze verify --man=no "${units[@]}" >"$work/verify.out" 2>&1 ||
  { cat "$work/verify.out"; fail "systemd-analyze verify"; }
[ ! -s "$work/verify.out" ] || { cat "$work/verify.out"; fail "systemd-analyze verify warned"; }
echo "systemd-analyze verify: both units verify"
# Every setting that still adds to the exposure, then the score (0 to 10),
# which must stay at most 1 ("SAFE"; the threshold counts from 0 to 100).
status=0
systemd-analyze security --offline=true --threshold=10 "${units[0]}" >"$work/security.out" 2>&1 ||
  status=$?
grep -E '^✗|Overall' "$work/security.out" || cat "$work/security.out"
[ "$status" -eq 0 ] || fail "systemd-analyze security: the service's exposure is above 1 (status $status)"

arch=$(dpkg --print-architecture)
out=$PWD/build/debian/$arch
dsc=$out/vorlant_$version.dsc
if ! debian_package_is_current "$out" || [ ! -f "$dsc" ]; then
  echo "-- The $arch package and the source package"
  build_debian_package "$arch" "$out"
  check_debian_package "$arch" "$out"
fi

echo "-- autopkgtest on the built package, with the null runner"
# The null runner installs the package on this machine itself; it goes again
# afterwards unless it was installed before, once dpkg's lock is free.
remove_installed_package() {
  dpkg-query -W -f='${Status}' vorlant 2>/dev/null | grep -q 'install ok installed' || return 0
  apt-get remove -y -qq -o DPkg::Lock::Timeout=300 vorlant >/dev/null ||
    echo "WARNING: vorlant stays installed: apt-get remove failed" >&2
}
if ! dpkg-query -W -f='${Status}' vorlant 2>/dev/null | grep -q 'install ok installed'; then
  trap 'remove_installed_package; rm -rf "$work"' EXIT
fi
status=0
autopkgtest --no-built-binaries --output-dir "$work/autopkgtest" \
  "$out/vorlant_${version}_$arch.deb" "$dsc" -- null >"$work/autopkgtest.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$work/autopkgtest.log"; fail "autopkgtest exited with status $status"; }
cat "$work/autopkgtest/summary"

echo "-- The source package built again elsewhere gives the same packages"
# Another path of another depth, as nobody rather than root, with another
# HOME, umask, time zone, locale and parallelism, from the unpacked source
# package rather than the tree; and without running the tests, which the first
# build ran: the nocheck profile must not change what the packages hold.
again=$work/elsewhere/at/another/depth
mkdir -p "$again" "$work/home"
chmod 755 "$work"
(cd "$again" && dpkg-source --no-check -x "$dsc" vorlant-"$upstream_version" >/dev/null)
chown -R nobody:nogroup "$work/elsewhere" "$work/home"
start=$SECONDS
if ! setpriv --reuid=nobody --regid=nogroup --clear-groups \
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$work/home" LC_ALL=C.UTF-8 TZ=UTC-14 \
  DEB_BUILD_OPTIONS="nocheck parallel=3" \
  sh -c "umask 0002 && cd '$again/vorlant-$upstream_version' && dpkg-buildpackage -us -uc -b -Pnocheck" \
  >"$work/rebuild.log" 2>&1; then
  tail -n 100 "$work/rebuild.log"
  fail "the second build"
fi
echo "built again in $((SECONDS - start)) s"
(cd "$out" && ls ./*.deb) >"$work/first.list"
(cd "$again" && ls ./*.deb) >"$work/second.list"
diff -u "$work/first.list" "$work/second.list" || fail "the second build made other packages"
differ=0
while read -r deb; do
  if cmp -s "$out/$deb" "$again/$deb"; then
    echo "same bytes: $(cd "$out" && sha256sum "$deb")"
  else
    echo "FAILED: $deb differs; diffoscope:" >&2
    diffoscope --no-progress --text - "$out/$deb" "$again/$deb" | head -n 200 || true
    differ=1
  fi
done <"$work/first.list"
[ "$differ" -eq 0 ] || fail "the two builds gave different packages"

echo "Units, autopkgtest and a reproducible build checked."
echo "52-package-archive took ${SECONDS} s"
