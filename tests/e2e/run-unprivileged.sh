#!/bin/sh
# run-unprivileged.sh E2E TRELVIK SAMPLE DATA_DIR [WINE WINEARCH]
#
# Runs the end-to-end suite E2E once more as the unprivileged user nobody
# (65534), so that what permissions decide is real even when the tests run
# as root: the input must be opened for reading only (a read-only file would
# refuse anything more), and a file without read permission cannot be
# opened. The suite, the program and the files are copied to a folder that
# nobody can reach, readable by all and writable by none but root. With WINE,
# TRELVIK is a Windows program, copied with the helpers built beside it, and
# nobody gets a Wine prefix of its own, of the kind WINEARCH names. Exits 77
# (skipped) when the tests do not run as root: then the suite itself already
# ran unprivileged.
set -u
e2e=$1
trelvik=$2
sample=$3
data=$4
wine=${5:-}
winearch=${6:-}

if [ "$(id -u)" -ne 0 ]; then
  echo "Not root: the end-to-end suite already ran unprivileged."
  exit 77
fi
if ! command -v setpriv >/dev/null 2>&1; then
  echo "FAIL: setpriv (Debian: util-linux) is missing" >&2
  exit 1
fi

as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }

work=$(mktemp -d) || exit 1
trap 'rm -rf -- "$work"' EXIT
cp "$e2e" "$work/e2e"
cp "$sample" "$work/sample.avi"
cp -R "$data" "$work/data"
if [ -z "$wine" ]; then
  program=$work/trelvik
  cp "$trelvik" "$program"
else
  program=$work/trelvik.exe
  build=$(dirname "$trelvik")
  cp "$trelvik" "$build/command_line_runner.exe" "$build/exception_probe.exe" \
    "$(dirname "$0")/../windows/wine-prefix.sh" "$work/"
fi
chmod -R a+rX,go-w "$work"

if [ -n "$wine" ]; then
  # Wine takes only a prefix of the user's own, and its home for its files.
  WINEPREFIX=$work/wine/prefix
  HOME=$work/wine
  export WINEPREFIX HOME
  mkdir "$work/wine"
  chown 65534:65534 "$work/wine"
  trap 'as_nobody "$(dirname "$wine")/wineserver" -k 2>/dev/null
    rm -rf -- "$work"' EXIT
  as_nobody sh "$work/wine-prefix.sh" "$wine" "$WINEPREFIX" "$winearch" ||
    exit 1
fi

# The cases make their folders under TMPDIR, which nobody can write.
cd "$work" &&
  TMPDIR=/tmp TRELVIK_E2E_BINARY="$program" \
    TRELVIK_E2E_SAMPLE="$work/sample.avi" TRELVIK_E2E_DATA="$work/data" \
    TRELVIK_E2E_WINEPREFIX="${WINEPREFIX:-}" as_nobody "$work/e2e" --gtest_brief=1
