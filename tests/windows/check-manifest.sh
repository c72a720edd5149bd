#!/bin/sh
# check-manifest.sh PE_MANIFEST EXE
#
# Reads the manifest built into trelvik.exe (with pe_manifest, as Windows
# finds it: resource type 24, id 1) and checks what Wine lets pass but
# Windows enforces at the start:
# - processorArchitecture names the image's own machine: a 64-bit program
#   whose manifest says x86 does not start on Windows;
# - the execution level is asInvoker: with requireAdministrator UAC refuses
#   to start it from a batch file (error 740);
# - the ANSI code page asked for is UTF-8, which gives it any file name on
#   Windows 10 version 1903 and later, in the form of Microsoft's manifest
#   reference, which XP's loader also takes: the namespace on
#   windowsSettings, activeCodePage without a prefix inside it;
# - the version has four numbers, as an assembly identity must.
set -u
pe_manifest=$1
exe=$2

. "$(dirname "$0")/../support/shell-test.sh"

if ! "$pe_manifest" "$exe" >"$work/manifest"; then
  echo "FAIL: $exe: no manifest built in"
  exit 1
fi
machine=$(sed -n '1s/^machine: //p' "$work/manifest")
# The manifest on one line, so that an element may span lines.
sed 1d "$work/manifest" | tr '\r\n\t' '   ' >"$work/flat"
# attribute ELEMENT NAME: the value of NAME on the first ELEMENT (any prefix).
attribute() {
  grep -o "<\([A-Za-z0-9_]*:\)\{0,1\}$1 [^>]*>" "$work/flat" | head -n 1 |
    sed -n "s/.* $2=\"\\([^\"]*\\)\".*/\\1/p"
}

architecture=$(attribute assemblyIdentity processorArchitecture)
[ -n "$machine" ] && [ "$architecture" = "$machine" ] ||
  error "processorArchitecture is '$architecture', the image is for '$machine'"
level=$(attribute requestedExecutionLevel level)
[ "$level" = asInvoker ] || error "the execution level is '$level', not asInvoker"
grep -q '<ms_asmv3:windowsSettings xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings"> *<activeCodePage> *UTF-8 *</activeCodePage> *</ms_asmv3:windowsSettings>' "$work/flat" ||
  error "no activeCodePage of UTF-8 in the documented form"
version=$(attribute assemblyIdentity version)
printf '%s\n' "$version" | grep -qx '[0-9]\{1,5\}\.[0-9]\{1,5\}\.[0-9]\{1,5\}\.[0-9]\{1,5\}' ||
  error "the version is '$version', not four numbers"

[ "$errors" -eq 0 ] || exit 1
echo "ok: the manifest of $machine $(basename "$exe") names its machine, asInvoker and UTF-8"
