# shellcheck shell=bash
# Builds and checks the Debian package of one architecture; sourced by the
# package stages after .ci/lib.sh.

# The program's output on the sample, by which the packages of every
# architecture are compared.
sample_listing=examples/quernal.txt

version=1.0.0-1
upstream_version=${version%-*}

# Writes the upstream tarball to folder $1 with the README's command, from
# the tracked files as they stand: the tree less debian/, with the time of
# the commit on every file. Uncommitted changes come in through the commit
# that `git stash create` makes of them without touching the tree, the index
# or the stash.
make_upstream_tarball() {
  local out=$1 commit
  commit=$(git -c user.name=ci -c user.email=ci@localhost stash create)
  git archive --prefix="vorlant-$upstream_version/" "${commit:-HEAD}" ':(exclude)debian' |
    gzip -9n >"$out/vorlant_$upstream_version.orig.tar.gz"
}

# Builds the package for architecture $1 (the machine's own, or a cross build)
# with dpkg-buildpackage, from a copy of the tracked files as they stand, in
# folder $2: the copy in $2/vorlant, the packages, .changes and .buildinfo
# beside it, and the log in $2/build.log. For the machine's own architecture
# the source package is built too, from the upstream tarball and debian/.
build_debian_package() {
  local arch=$1 out=$2
  local options=(-b --host-arch "$arch")
  rm -rf "$out"
  mkdir -p "$out/vorlant"
  git ls-files -z | tar --null --ignore-failed-read -T - -cf - | tar -xf - -C "$out/vorlant"
  if [ "$arch" = "$(dpkg --print-architecture)" ]; then
    make_upstream_tarball "$out"
    options=()
  fi
  echo "dpkg-buildpackage -us -uc ${options[*]}"
  local start=$SECONDS
  if ! (cd "$out/vorlant" && dpkg-buildpackage -us -uc "${options[@]}") >"$out/build.log" 2>&1; then
    tail -n 100 "$out/build.log"
    echo "FAILED: dpkg-buildpackage for $arch; the whole log is $out/build.log" >&2
    return 1
  fi
  echo "built in $((SECONDS - start)) s; $(grep -E '^[0-9]+% tests passed' "$out/build.log")"
}

# Whether folder $1 holds a package built by build_debian_package from the
# tracked files as they stand now, so that a later stage may check it rather
# than build it again.
debian_package_is_current() {
  local out=$1
  [ -f "$out/sample.bulletin" ] && [ -d "$out/vorlant" ] || return 1
  git ls-files -z | tar --null --ignore-failed-read -T - -cf - | tar -df - -C "$out/vorlant" >/dev/null 2>&1
}

# Checks the package of architecture $1 built in folder $2: its files, its
# control data, lintian on it and on its .changes and .buildinfo, the
# hardening flags on every compile and link, and an install into a scratch
# root whose program converts the sample. Leaves that program's bulletin and
# screen in $2/sample.bulletin and $2/sample.screen.
check_debian_package() {
  local arch=$1 out=$2
  local deb="$out/vorlant_${version}_${arch}.deb"
  local fail=0
  [ -f "$deb" ] || { echo "FAILED: no $deb" >&2; return 1; }

  echo "-- dpkg-deb -c"
  dpkg-deb -c "$deb"
  dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v '/$' | sort >"$out/files"
  sort >"$out/expected-files" <<'FILES'
./usr/bin/vorlant
./usr/share/doc/vorlant/README.md.gz
./usr/share/doc/vorlant/changelog.Debian.gz
./usr/share/doc/vorlant/copyright
./usr/share/doc/vorlant/docs/bulletin.png
./usr/share/doc/vorlant/examples/vorlant-bulletin.service
./usr/share/doc/vorlant/examples/vorlant-bulletin.timer
./usr/share/doc/vorlant/quernal.txt
./usr/share/lintian/overrides/vorlant
./usr/share/man/man1/vorlant.1.gz
FILES
  diff -u "$out/expected-files" "$out/files" || { echo "FAILED: other files than expected" >&2; fail=1; }

  echo "-- dpkg-deb -I"
  dpkg-deb -I "$deb"
  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = vorlant ] || { echo "FAILED: Package: $(field Package)" >&2; fail=1; }
  [ "$(field Version)" = "$version" ] || { echo "FAILED: Version: $(field Version)" >&2; fail=1; }
  [ "$(field Architecture)" = "$arch" ] || { echo "FAILED: Architecture: $(field Architecture)" >&2; fail=1; }
  [ "$(field Section)" = utils ] || { echo "FAILED: Section: $(field Section)" >&2; fail=1; }
  [ "$(field Priority)" = optional ] || { echo "FAILED: Priority: $(field Priority)" >&2; fail=1; }
  [ "$(field Suggests)" = ansilove ] || { echo "FAILED: Suggests: $(field Suggests)" >&2; fail=1; }
  [[ "$(field Maintainer)" == ?*" <"?*"@"?*">" ]] || { echo "FAILED: Maintainer: $(field Maintainer)" >&2; fail=1; }
  local library
  for library in libc6 libstdc++6; do
    [[ "$(field Depends)" == *"$library "* ]] ||
      { echo "FAILED: Depends lacks $library: $(field Depends)" >&2; fail=1; }
  done
  local description
  description=$(field Description)
  [ -n "$(head -n 1 <<<"$description")" ] || { echo "FAILED: no one-line description" >&2; fail=1; }
  [ "$(wc -l <<<"$description")" -ge 3 ] || { echo "FAILED: no long description" >&2; fail=1; }

  echo "-- lintian"
  # Every tag down to info and pedantic is shown; errors and warnings fail.
  lintian --display-info --pedantic --fail-on error,warning \
    "$out/vorlant_${version}_${arch}.changes" ||
    { echo "FAILED: lintian found errors or warnings" >&2; fail=1; }

  echo "-- blhc: the hardening flags on every compile and link"
  # Every command is printed (debhelper makes CMake's makefiles verbose), but
  # in a parallel build not always right after the progress line announcing
  # it, which blhc would then take for a command hidden: those lines go.
  grep -vE '^\[ *[0-9]+%\] (Building|Linking) CXX' "$out/build.log" >"$out/build-commands.log"
  blhc --arch="$arch" --bindnow "$out/build-commands.log" ||
    { echo "FAILED: blhc found commands without Debian's hardening flags" >&2; fail=1; }

  echo "-- Installed into a scratch root, the program converts the sample"
  local root="$out/root"
  rm -rf "$root"
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  touch "$root/var/lib/dpkg/status"
  local dpkg=(dpkg --root="$root" --log=/dev/null)
  [ "$arch" = "$(dpkg --print-architecture)" ] || "${dpkg[@]}" --add-architecture "$arch"
  # The libraries it depends on are the machine's, outside that root.
  "${dpkg[@]}" --force-depends -i "$deb" >"$out/install.log" 2>&1 ||
    { cat "$out/install.log"; echo "FAILED: dpkg -i" >&2; return 1; }
  local program="$root/usr/bin/vorlant"
  local machine wanted
  machine=$(readelf -h "$program" | awk -F': *' '/Machine:/ { print $2 }')
  case "$arch" in
    amd64) wanted="Advanced Micro Devices X86-64" ;;
    arm64) wanted=AArch64 ;;
    armhf) wanted=ARM ;;
    *) wanted=unknown ;;
  esac
  echo "the installed program is for $machine"
  [ "$machine" = "$wanted" ] || { echo "FAILED: an $arch package with a program for $machine" >&2; fail=1; }
  ! ldd "$program" 2>/dev/null | grep -q 'not found' ||
    { echo "FAILED: the packaged program lacks a library" >&2; fail=1; }
  local status=0
  "$program" "$sample_listing" "$out/sample.bulletin" >"$out/sample.screen" || status=$?
  [ "$status" -eq 0 ] || { echo "FAILED: the packaged program exited with status $status" >&2; fail=1; }
  grep -q ' Done!' "$out/sample.screen" || { echo "FAILED: the packaged program did not show ' Done!'" >&2; fail=1; }
  cmp "$root/usr/share/doc/vorlant/quernal.txt" "$sample_listing" ||
    { echo "FAILED: the packaged sample differs" >&2; fail=1; }
  zcat "$root/usr/share/man/man1/vorlant.1.gz" | cmp - man/vorlant.1 ||
    { echo "FAILED: the packaged manual page differs from man/vorlant.1" >&2; fail=1; }
  local unit
  for unit in vorlant-bulletin.service vorlant-bulletin.timer; do
    cmp "$root/usr/share/doc/vorlant/examples/$unit" "examples/systemd/$unit" ||
      { echo "FAILED: the packaged $unit differs from examples/systemd/$unit" >&2; fail=1; }
  done
  "${dpkg[@]}" -r vorlant >>"$out/install.log" 2>&1 || { cat "$out/install.log"; echo "FAILED: dpkg -r" >&2; fail=1; }
  [ -z "$(find "$root" -path "$root/var" -prune -o ! -type d -print)" ] ||
    { echo "FAILED: dpkg -r left files behind" >&2; fail=1; }
  [ "$fail" -eq 0 ] && echo "the $arch package passed every check"
  return "$fail"
}

# Sets `reference` to the folder of the package of this machine's own
# architecture, with its program's sample bulletin and screen, built unless
# an earlier stage left it: what the other builds' programs must match.
ensure_reference_package() {
  local native
  native=$(dpkg --print-architecture)
  reference=$PWD/build/debian/$native
  if [ ! -f "$reference/sample.bulletin" ]; then
    echo "-- The $native package, for the bulletin to compare with"
    build_debian_package "$native" "$reference"
    check_debian_package "$native" "$reference"
  fi
}
