# Shared by run.sh, test.sh and dist.sh: installing what is missing, and building.

# Installs those of the given Debian packages that are missing.
ensure_packages() {
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "Not a Debian system: make sure these are installed: $*" >&2
    return 0
  fi
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null |
      grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  # Packages of another architecture (wine32:i386) need it added first.
  local arch
  for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/^[^:]*://p' | sort -u); do
    if [ "$arch" != "$(dpkg --print-architecture)" ] &&
      ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      echo "Adding the $arch architecture for:" \
        $(printf '%s\n' "${missing[@]}" | grep ":$arch\$")
      $sudo dpkg --add-architecture "$arch"
    fi
  done
  # apt and dpkg say a few lines for every package: they go to a log, shown
  # only when the install fails.
  local log
  log=$(mktemp) || return 1
  echo "Installing ${#missing[@]} missing packages with apt-get:" \
    "${missing[*]}"
  if ! { $sudo apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq \
      --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "Could not install: ${missing[*]}" >&2
    return 1
  fi
  rm -f "$log"
}

# build DIR [CMAKE OPTIONS...]: configures and builds the project in DIR.
build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" &&
    cmake --build "$dir" -j "$(nproc 2>/dev/null || echo 2)"
}

BUILD_PACKAGES=(cmake make g++ libc6-dev)
# trelvik.exe is cross-built with mingw-w64 for 64-bit and 32-bit Windows
# and tested under Wine: the 64-bit program under wine64, the 32-bit one under
# Debian's 32-bit Wine, which needs the i386 architecture.
MINGW_PACKAGES=(g++-mingw-w64-x86-64 g++-mingw-w64-i686)
WINDOWS_PACKAGES=("${MINGW_PACKAGES[@]}" wine64 wine32:i386)
# The example script's test converts with ffmpeg and spreads a library over
# GNU parallel's workers; the manual page is checked with groff.
EXAMPLE_PACKAGES=(ffmpeg groff-base parallel)
# The fuzz targets are built with clang's libFuzzer.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
