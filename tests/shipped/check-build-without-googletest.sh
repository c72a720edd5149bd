#!/bin/sh
# check-build-without-googletest.sh CMAKE SOURCE_DIR SAMPLE
#
# The source tree as someone without libgtest-dev configures it: a plain
# configure must say that the tests are off, register none, and still build
# a trelvik that gives the typical run's answer.
set -u
cmake=$1
source_dir=$2
sample=$3

. "$(dirname "$0")/../support/shell-test.sh"

"$cmake" -S "$source_dir" -B "$work/build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  >"$work/configure.log" 2>&1 || error "the configure failed: $(cat "$work/configure.log")"
grep -q "GoogleTest not found (Debian: libgtest-dev): the tests are off" \
  "$work/configure.log" || error "the configure did not say that the tests are off"
tests=$(cd "$work/build" && ctest -N 2>/dev/null | sed -n 's/^Total Tests: //p')
[ "${tests:-0}" -eq 0 ] || error "$tests tests registered without GoogleTest"
"$cmake" --build "$work/build" -j 2 >"$work/build.log" 2>&1 ||
  error "the build failed: $(tail -20 "$work/build.log")"
"$work/build/trelvik" "$sample" -ct8 -cb8 >/dev/null
status=$?
[ "$status" -eq 124 ] || error "the program built exits with $status, not 124"

[ "$errors" -eq 0 ] || exit 1
echo "ok: without GoogleTest the program builds and the tests are off"
