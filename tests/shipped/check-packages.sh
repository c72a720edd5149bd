#!/bin/sh
# Checks what the packages of scripts/dist.sh hold, and that the program in
# each runs: the Debian package's trelvik natively, each .zip's trelvik.exe
# under the Wine of its processor (and the 32-bit one also on 64-bit Windows,
# as WoW64 runs it). The Debian package must pass lintian --pedantic without
# an error or a warning; it installs the conversion script as a command with
# a manual page of its own, and its readme points only at what it installs.
# Also checks that cmake --install of BUILD_DIR lays out trelvik, the
# command and their manual pages.
#
# Usage: check-packages.sh DEB BUILD_DIR SAMPLE WINE64 ZIP64 WINE32 ZIP32
# (BUILD_DIR: a native build of trelvik)
set -u
absolute() { (cd "$(dirname "$1")" && echo "$PWD/$(basename "$1")"); }
deb=$(absolute "$1")
build_dir=$2
sample=$(absolute "$3")
wine64=$4
zip64=$(absolute "$5")
wine32=$6
zip32=$(absolute "$7")

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
. "$source_dir/tests/support/shell-test.sh"

# The sample with -ct8 -cb8 gives 124 on every host.
expect_124() {  # expect_124 WHAT COMMAND...
  what=$1
  shift
  "$@" "$sample" -ct8 -cb8 >"$work/out" 2>&1
  status=$?
  [ "$status" -eq 124 ] || error "$what: exit code $status, not 124"
  last=$(console_text calculated N 124)
  [ "$(tr -d '\r' <"$work/out" | tail -n 1)" = "$last" ] ||
    error "$what: the last line is not '$last'"
}

# cmake --install: the programs in bin/, the manual pages in share/man/man1/.
cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null ||
  error "cmake --install failed"
for program in trelvik convert-for-phone; do
  [ -x "$work/prefix/bin/$program" ] || error "cmake --install: no bin/$program"
  [ -f "$work/prefix/share/man/man1/$program.1.gz" ] ||
    error "cmake --install: no share/man/man1/$program.1.gz"
done

# The Debian package: every field that the README and the changelog promise,
# whole; a static trelvik depends on nothing.
version=$(sed -n '1s/^trelvik (\(.*\)).*/\1/p' "$source_dir/packaging/debian/changelog")
dpkg-deb -f "$deb" >"$work/control"
for field in 'Package: trelvik' "Version: $version" \
  "Architecture: $(dpkg --print-architecture)" 'Section: video' \
  'Priority: optional' 'Recommends: ffmpeg' 'Suggests: parallel' \
  'Maintainer: trelvik developers <trelvik@example.org>' \
  'Description: tells a video conversion script how tall a video becomes at 176 pixels wide'; do
  grep -qxF -- "$field" "$work/control" || error "$deb: no field '$field'"
done
grep -q ' The command convert-for-phone converts a folder of videos' "$work/control" ||
  error "$deb: the long description does not name the command convert-for-phone"
grep -q ' It returns that height as its exit code\.$' "$work/control" ||
  error "$deb: the long description does not say how the answer comes back"
grep -q '^\(Pre-\)\{0,1\}Depends:' "$work/control" &&
  error "$deb: a static trelvik depends on nothing, but the package has Depends"
dpkg-deb -c "$deb" | awk '{print $1, $6}' >"$work/deb-list"
for entry in '-rwxr-xr-x ./usr/bin/trelvik' \
  '-rwxr-xr-x ./usr/bin/convert-for-phone' \
  '-rw-r--r-- ./usr/share/man/man1/trelvik.1.gz' \
  '-rw-r--r-- ./usr/share/man/man1/convert-for-phone.1.gz' \
  '-rw-r--r-- ./usr/share/doc/trelvik/README' \
  '-rw-r--r-- ./usr/share/doc/trelvik/copyright' \
  '-rw-r--r-- ./usr/share/doc/trelvik/changelog.Debian.gz' \
  '-rw-r--r-- ./usr/share/lintian/overrides/trelvik'; do
  grep -qxF -- "$entry" "$work/deb-list" || error "$deb does not hold: $entry"
done
dpkg-deb -x "$deb" "$work/deb"
expect_124 "the Debian package's trelvik" "$work/deb/usr/bin/trelvik"
# The command is the shell script itself.
cmp -s "$work/deb/usr/bin/convert-for-phone" "$source_dir/examples/convert-for-phone.sh" &&
  [ "$(head -n 1 "$work/deb/usr/bin/convert-for-phone")" = '#!/bin/sh' ] ||
  error "$deb: /usr/bin/convert-for-phone is not examples/convert-for-phone.sh"
# The manual pages are the source's, each names the other, and groff renders
# them without a warning at the widths man is read at.
for page in trelvik convert-for-phone; do
  gzip -dc "$work/deb/usr/share/man/man1/$page.1.gz" | cmp -s - "$source_dir/doc/$page.1" ||
    error "$deb: $page.1.gz is not doc/$page.1"
  for width in 60 80 132; do
    gzip -dc "$work/deb/usr/share/man/man1/$page.1.gz" |
      groff -man -Tascii -ww -P-cbou -rLL="$((width - 2))n" 2>"$work/groff.err" >"$work/page" &&
      [ ! -s "$work/groff.err" ] && [ -s "$work/page" ] ||
      error "$deb: $page.1.gz does not render cleanly at $width columns: $(head -n 3 "$work/groff.err")"
  done
done
groff -man -Tascii -P-cbou "$source_dir/doc/trelvik.1" 2>/dev/null | grep -q 'convert-for-phone(1)' &&
  groff -man -Tascii -P-cbou "$source_dir/doc/convert-for-phone.1" 2>/dev/null | grep -q 'trelvik(1)' ||
  error "the manual pages do not name each other"
# The installed readme points only at what is installed: no link, no file
# of the source tree.
readme=$work/deb/usr/share/doc/trelvik/README
! grep -q '](\|\.md\b\|HACKING\|examples/' "$readme" &&
  grep -q 'man convert-for-phone' "$readme" ||
  error "$deb: the readme points at what the package does not install"
# The copyright file carries the licence's text, line for line.
sed -n '/^License: Expat$/,$p' "$work/deb/usr/share/doc/trelvik/copyright" | tail -n +2 |
  sed 's/^ //; s/^\.$//' >"$work/licence"
sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE" | cmp -s - "$work/licence" ||
  error "$deb: the copyright file does not hold the text of LICENSE"
# Errors and warnings fail; lintian's own notes (info, pedantic) do not.
if command -v lintian >/dev/null 2>&1; then
  lintian --pedantic --fail-on error,warning "$deb" 2>"$work/lintian.err" ||
    error "lintian --pedantic reports errors or warnings on $deb"
else
  error "lintian is not installed: the Debian package is not checked"
fi

# Each .zip for Windows: one folder with the program, the readme for Windows
# users, the manual pages rendered as text from their sources, the licence
# and the batch file, all text with CR LF line ends, and a program of the
# processor the name says.
cr=$(printf '\r')
for page in trelvik convert-for-phone; do
  groff -man -Tascii -P-cbou "$source_dir/doc/$page.1" 2>/dev/null | sed "s/\$/$cr/" \
    >"$work/$page.txt"
done
check_zip() {  # check_zip ZIP PE_MAGIC
  (cd "$work" && cmake -E tar xf "$1") || error "$1 cannot be unpacked"
  folder=$work/$(basename "$1" .zip)
  texts='README.txt trelvik.txt convert-for-phone.txt LICENSE.txt convert-for-phone.bat'
  for file in trelvik.exe $texts; do
    [ -f "$folder/$file" ] || error "$1 does not hold $file"
  done
  for file in $texts; do
    if grep -qv "$cr\$" "$folder/$file"; then
      error "$1: $file has lines without CR LF"
    fi
  done
  for page in trelvik convert-for-phone; do
    cmp -s "$folder/$page.txt" "$work/$page.txt" ||
      error "$1: $page.txt is not the manual page as groff renders it"
  done
  head -n 1 "$folder/README.txt" | grep -q '^trelvik .* for Windows' ||
    error "$1: README.txt is not the readme for Windows users"
  grep -q '%ERRORLEVEL%' "$folder/README.txt" ||
    error "$1: README.txt does not say how a batch file reads the answer"
  # The optional header's magic, right after the 24 bytes of the PE
  # signature and file header: 0x10B for PE32, 0x20B for PE32+.
  pe=$(od -An -tu4 -j60 -N4 "$folder/trelvik.exe" | tr -d ' ')
  magic=$(od -An -tx2 -j$((pe + 24)) -N2 "$folder/trelvik.exe" | tr -d ' ')
  [ "$magic" = "$2" ] || error "$1: trelvik.exe has the magic $magic, not $2"
}
check_zip "$zip64" 020b
check_zip "$zip32" 010b
prefix() {  # prefix WINE WINEARCH: a fresh prefix in $work
  sh "$(dirname "$0")/../windows/wine-prefix.sh" "$1" "$work/prefix-$2" "$2" >/dev/null ||
    error "no $2 Wine prefix"
  WINEPREFIX=$work/prefix-$2
  export WINEPREFIX
}
WINEDEBUG=-all
WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d
export WINEDEBUG WINEDLLOVERRIDES
prefix "$wine64" win64
expect_124 "the -win64 .zip's trelvik.exe" "$wine64" \
  "$work/$(basename "$zip64" .zip)/trelvik.exe"
expect_124 "the -win32 .zip's trelvik.exe on 64-bit Windows" "$wine32" \
  "$work/$(basename "$zip32" .zip)/trelvik.exe"
prefix "$wine32" win32
expect_124 "the -win32 .zip's trelvik.exe" "$wine32" \
  "$work/$(basename "$zip32" .zip)/trelvik.exe"

[ "$errors" -eq 0 ] || exit 1
echo "ok: $deb, $zip64 and $zip32"
