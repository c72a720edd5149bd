#!/usr/bin/env bash
# Builds the three packages into dist/: the Debian package of trelvik for
# this machine (trelvik, its manual page, the README, the licence as a Debian
# copyright file, the changelog and the example shell script) and a .zip for
# each Windows (trelvik.exe, a README.txt for Windows users, the manual page
# as text in trelvik.txt, LICENSE.txt and the example batch file): -win32 with
# the 32-bit program, which runs on every Windows from XP on, and -win64 with
# the 64-bit one, for 64-bit Windows only. Installs what is missing to build
# them (groff renders the manual page for Windows).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

ensure_packages "${BUILD_PACKAGES[@]}" "${MINGW_PACKAGES[@]}" dpkg groff-base
build build/dist-linux -DBUILD_TESTING=OFF
build build/dist-windows -DBUILD_TESTING=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake"
build build/dist-windows-x86 -DBUILD_TESTING=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-i686.cmake"

rm -rf dist
mkdir dist
package() {  # package BUILD_DIR EXTENSION
  (cd "$1" && rm -f ./*."$2" && cpack)
  cp "$1"/*."$2" dist/
}
package build/dist-linux deb
package build/dist-windows zip
package build/dist-windows-x86 zip
ls -l dist
