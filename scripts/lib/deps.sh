# Installs the Debian packages that building and testing Vextral need, when any is missing.
# Sourced by scripts/run, scripts/test, scripts/test-busy and scripts/package.

VEXTRAL_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libgtest-dev googletest libbenchmark-dev
  g++-mingw-w64-x86-64-posix wine wine64 fonts-wine xvfb xauth x11-apps imagemagick
  snmp snmptrapd libsnmp-dev
  clang libclang-rt-14-dev clang-format
  python3 iproute2 util-linux procps coreutils time
  dpkg-dev zip unzip lintian systemd logrotate strace
)

# Packages named as arguments are installed with them (a script's own needs).
vextral_install_missing() {
  local missing=()
  local package
  for package in "${VEXTRAL_PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
}

vextral_wine_env() {
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
}
