#!/bin/sh
# check-imports.sh OBJDUMP EXE ALLOW_LIST PROCESSOR MAX_VERSION
#
# trelvik.exe must start on a bare Windows of every version from XP on: it
# may import only functions that Windows XP's KERNEL32 and msvcrt
# export (ALLOW_LIST, for PROCESSOR x86 or x64), and its header may ask for no
# newer Windows than MAX_VERSION (5.1 for XP, 5.2 for XP x64), neither as the
# operating system version nor as the subsystem version.
set -eu
objdump=$1
exe=$2
allow_list=$3
processor=$4
max_version=$5

headers=$("$objdump" -p "$exe")
status=0

# "DLL FUNCTION" for every function imported by name; anything else in an
# import table (an import by ordinal) fails the check, as it cannot be
# checked.
imports=$(printf '%s\n' "$headers" | awk '
  /^[[:space:]]*DLL Name: / { dll = tolower($3); next }
  dll != "" && /^[[:space:]]*$/ { dll = ""; next }
  dll != "" && /^\t[0-9a-f]+\t/ {
    if (NF == 3 && $2 ~ /^[0-9]+$/) print dll, $3; else print dll, "?" $0
  }')
[ -n "$imports" ] || { echo "no imports found in $exe" >&2; exit 1; }
allowed=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$allow_list" |
  awk -v p="$processor" 'NF == 2 || $3 == p { print tolower($1), $2 }')
not_allowed=$(printf '%s\n' "$imports" | while read -r dll function; do
  printf '%s\n' "$allowed" | grep -qxF "$dll $function" ||
    echo "$dll $function"
done)
if [ -n "$not_allowed" ]; then
  echo "$exe imports what Windows XP's system DLLs do not export" \
    "(or what $allow_list does not list yet):" >&2
  printf '%s\n' "$not_allowed" | sed 's/^/  /' >&2
  status=1
fi

# The versions of Windows the image asks for.
for field in OSystem Subsystem; do
  major=$(printf '%s\n' "$headers" | sed -n "s/^Major${field}Version[[:space:]]*//p")
  minor=$(printf '%s\n' "$headers" | sed -n "s/^Minor${field}Version[[:space:]]*//p")
  if [ -z "$major" ] || [ -z "$minor" ] ||
    ! awk -v v="$major.$minor" -v max="$max_version" 'BEGIN {
        split(v, a, "."); split(max, b, ".")
        exit !(a[1] < b[1] || (a[1] == b[1] && a[2] <= b[2])) }'; then
    echo "$exe: ${field} version ${major:-?}.${minor:-?} is newer than $max_version" >&2
    status=1
  fi
done

[ "$status" -eq 0 ] &&
  echo "ok: $exe imports $(printf '%s\n' "$imports" | wc -l) functions, all on Windows XP's list, and asks for Windows $max_version at most"
exit $status
