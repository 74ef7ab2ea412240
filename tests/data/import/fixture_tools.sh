# Sourced by the scripts that remake fixtures with real tools (POSIX sh), from the folder they
# work in: fixture_tools DATA PACKAGES... draws text in the fonts the tests see
# (tests/fonts.conf), whatever else the machine has, and installs the PACKAGES that are
# missing; the tools only these scripts need are not in scripts/setup.sh. DATA is the path
# from the working folder to tests/data/import.
fixture_tools() {
  export FONTCONFIG_FILE="$PWD/$1/../../fonts.conf"
  shift
  missing=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
  done
  [ -n "$missing" ] || return 0
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
}
