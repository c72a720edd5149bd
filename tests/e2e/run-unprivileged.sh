#!/bin/sh
# run-unprivileged.sh E2E TRELVIK SAMPLE DATA_DIR
#
# Runs the native end-to-end suite E2E once more as the unprivileged user
# nobody (65534), so that what permissions decide is real even when the tests
# run as root: the input must be opened for reading only (a read-only file
# would refuse anything more), and a file without read permission cannot be
# opened. The suite, the program and the files are copied to a folder that
# nobody can reach, readable by all and writable by none but root. Exits 77
# (skipped) when the tests do not run as root: then the suite itself already
# ran unprivileged.
set -u
e2e=$1
trelvik=$2
sample=$3
data=$4

if [ "$(id -u)" -ne 0 ]; then
  echo "Not root: the end-to-end suite already ran unprivileged."
  exit 77
fi
if ! command -v setpriv >/dev/null 2>&1; then
  echo "FAIL: setpriv (Debian: util-linux) is missing" >&2
  exit 1
fi

work=$(mktemp -d) || exit 1
trap 'rm -rf -- "$work"' EXIT
mkdir "$work/data"
cp "$e2e" "$work/e2e"
cp "$trelvik" "$work/trelvik"
cp "$sample" "$work/sample.avi"
cp "$data"/* "$work/data/"
chmod -R a+rX,go-w "$work"

# The cases make their folders under TMPDIR, which nobody can write.
cd "$work" &&
  TMPDIR=/tmp TRELVIK_E2E_BINARY="$work/trelvik" \
    TRELVIK_E2E_SAMPLE="$work/sample.avi" TRELVIK_E2E_DATA="$work/data" \
    setpriv --reuid=65534 --regid=65534 --clear-groups \
    "$work/e2e" --gtest_brief=1
