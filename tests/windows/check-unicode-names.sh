#!/bin/sh
# check-unicode-names.sh WINE PREFIX TRELVIK_EXE TRELVIK SAMPLE
#
# trelvik.exe on files whose names hold characters outside every Western
# ANSI code page (a Latin letter with a macron, Japanese, a character beyond
# the Basic Multilingual Plane): its manifest makes UTF-8 its code page, so
# the file opens and the "Opened file" line carries the name's UTF-8 bytes,
# byte for byte what the native program TRELVIK prints for the same name.
set -u
wine=$1
prefix=$2
trelvik_exe=$3
trelvik=$4
sample=$5
WINEPREFIX=$prefix
WINEDEBUG=-all
export WINEPREFIX WINEDEBUG
. "$(dirname "$0")/../support/shell-test.sh"
cd "$work" || exit 1

for name in 'ā.avi' '動画 ファイル.avi' '🎬.avi'; do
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

[ "$errors" -eq 0 ] || exit 1
echo "ok: names outside the ANSI code page open, and are printed as given"
