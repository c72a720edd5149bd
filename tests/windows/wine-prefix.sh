#!/bin/sh
# wine-prefix.sh WINE PREFIX WINEARCH: makes a fresh Wine prefix for one test
# run, of the kind of Windows that WINEARCH names (win64, or win32 for a
# 32-bit Windows). Mono and Gecko are switched off: a console program needs
# neither, and without them the prefix is ready in seconds and asks nothing.
# The menu builder is off too: it would write menu entries and icons into the
# home folder. Wine's chatter goes to PREFIX.log and is shown only when the
# prefix cannot be made.
set -eu
wine=$1
prefix=$2
arch=$3
# The server of the previous run in this prefix lingers for a few seconds and
# may still write into it: it is stopped, and awaited, before the prefix is
# made anew.
if [ -d "$prefix" ]; then
  WINEPREFIX=$prefix "$(dirname "$wine")/wineserver" -k 2>/dev/null || true
  WINEPREFIX=$prefix "$(dirname "$wine")/wineserver" -w 2>/dev/null || true
fi
rm -rf "$prefix"
mkdir -p "$prefix"
WINEPREFIX=$prefix WINEARCH=$arch WINEDEBUG=-all \
  WINEDLLOVERRIDES='mscoree,mshtml,winemenubuilder.exe=d' \
  "$wine" wineboot --init >"$prefix.log" 2>&1 || true
if [ ! -d "$prefix/drive_c/windows" ]; then
  cat "$prefix.log" >&2
  echo "wine-prefix.sh: $wine could not make a $arch prefix in $prefix" >&2
  exit 1
fi
# A 32-bit program must meet a 32-bit Windows, not a 64-bit one through
# WoW64, whose mark is the folder of 32-bit system files.
if [ "$arch" = win32 ] && [ -d "$prefix/drive_c/windows/syswow64" ]; then
  echo "wine-prefix.sh: $prefix is a 64-bit prefix, not a win32 one" >&2
  exit 1
fi
