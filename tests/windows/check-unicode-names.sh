#!/bin/sh
# check-unicode-names.sh WINE PREFIX TRELVIK_EXE TRELVIK SAMPLE ANSI_EXE
#
# trelvik.exe on files whose names hold characters outside every Western
# ANSI code page (a Latin letter with a macron, Japanese, a character beyond
# the Basic Multilingual Plane): its manifest makes UTF-8 its code page, so
# the file opens and the "Opened file" line carries the name's UTF-8 bytes,
# byte for byte what the native program TRELVIK prints for the same name.
# ANSI_EXE, the same program without the manifest, opens such a name's
# look-alike never.
set -u
wine=$1
prefix=$2
trelvik_exe=$3
trelvik=$4
sample=$5
ansi_exe=$6
WINEPREFIX=$prefix
WINEDEBUG=-all
export WINEPREFIX WINEDEBUG
. "$(dirname "$0")/../support/shell-test.sh"
cd "$work" || exit 1

for name in 'ā.avi' '動画 ファイル.avi' '🎬.avi' 'a.avi＂ -cl300 ＂.vob'; do
  cp "$sample" "$name"
  "$trelvik" "$name" -ct8 >expected
  expected_status=$?
  "$wine" "$trelvik_exe" "$name" -ct8 >actual 2>/dev/null
  status=$?
  if ! cmp -s expected actual; then
    error "$name: other bytes than the native program's:"
    od -c actual | head -n 8
  fi
  [ "$status" -eq "$expected_status" ] ||
    error "$name: exit code $status, the native program's $expected_status"
  [ "$expected_status" -eq 128 ] ||
    error "$name: the native program gave $expected_status, not 128"
done

# Without the manifest, Windows before 10 version 1903 hands the program the
# command line in the ANSI code page (1252 here), best-fitted: a for
# a-macron, quotation marks for fullwidth ones. The program opens the file
# named or none, never the look-alike beside it; a crop with such a
# character is not a number, as under UTF-8; an exact name opens.
cp "$sample" a.avi
for name in 'ā.avi' 'a.avi＂ -cl300 ＂.vob'; do
  cp "$sample" "$name"
  "$wine" "$ansi_exe" "$name" >actual 2>/dev/null
  status=$?
  tr -d '\r' <actual >lines
  grep -qx 'Error opening file!' lines && ! grep -q '^Opened file' lines && [ "$status" -eq 0 ] ||
    error "$name without the manifest: exit code $status, $(tr '\n' '|' <lines)"
done
"$trelvik" a.avi -ct８ -cb8 >expected
"$wine" "$ansi_exe" a.avi -ct８ -cb8 >actual 2>/dev/null
cmp -s expected actual || error "a crop outside the code page without the manifest: $(tr '\r\n' ' |' <actual)"
cp "$sample" 'é.avi'
"$wine" "$ansi_exe" 'é.avi' -ct8 >actual 2>/dev/null
status=$?
[ "$status" -eq 128 ] || error "é.avi, inside the code page, without the manifest: exit code $status, not 128"

[ "$errors" -eq 0 ] || exit 1
echo "ok: names outside the ANSI code page open, and are printed as given; without the manifest, never their look-alikes"
