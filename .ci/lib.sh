# Helpers shared by .ci/run and the scripts in .ci/stages/.

stage() { printf '\n==== %s ====\n' "$*"; }

# Ends the stage with the reason on standard error.
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# Installs the Debian packages that are missing, updating the package lists
# once, the first time anything is missing.
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ -z "${VORLANT_APT_UPDATED:-}" ]; then
    apt-get update -qq
    export VORLANT_APT_UPDATED=1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Makes the packages of other Debian architectures installable, such as the
# arm64 and armhf libraries that cross builds link and run with.
ensure_architectures() {
  local arch
  for arch in "$@"; do
    [ "$arch" = "$(dpkg --print-architecture)" ] && continue
    dpkg --print-foreign-architectures | grep -qx "$arch" && continue
    dpkg --add-architecture "$arch"
    # Its package lists come with the next update.
    unset VORLANT_APT_UPDATED
  done
}

# Lets the kernel run programs of other processors (qemu's names: aarch64,
# arm) through qemu-user-static, so that tests and packaged programs of those
# architectures run as if they were native.
register_qemu() {
  local cpu
  mountpoint -q /proc/sys/fs/binfmt_misc ||
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  echo 1 >/proc/sys/fs/binfmt_misc/status
  for cpu in "$@"; do
    [ -e "/proc/sys/fs/binfmt_misc/qemu-$cpu" ] ||
      cat "/usr/lib/binfmt.d/qemu-$cpu.conf" >/proc/sys/fs/binfmt_misc/register
  done
}
