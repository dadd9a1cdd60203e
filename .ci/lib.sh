# Helpers shared by .ci/run and the scripts in .ci/stages/.

stage() { printf '\n==== %s ====\n' "$*"; }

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
