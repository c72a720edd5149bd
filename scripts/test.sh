#!/usr/bin/env bash
# Installs what is missing, runs every test stage and prints one summary of
# them all; exits 1 when any stage failed.
#
#   scripts/test.sh          every stage: the format check, then the CMake
#                            workflows native, scripts, wine-x64, wine-x86
#                            (CMakePresets.json), the packages built by
#                            scripts/dist.sh, checked, then the workflows
#                            sanitize and fuzz;
#   scripts/test.sh --quick  while working: the format check and the
#                            workflow quick alone, which needs none of the
#                            tools of the other stages (ffmpeg, groff, Wine,
#                            mingw-w64, clang, lintian).
#
# Each workflow's whole output goes to build/test-logs/STAGE.log; the
# summary takes each stage's closing lines from CTest itself.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

quick=false
case "${1:-}" in
  --quick) quick=true ;;
  '') ;;
  *)
    echo "usage: scripts/test.sh [--quick]" >&2
    exit 2
    ;;
esac

if $quick; then
  ensure_packages "${BUILD_PACKAGES[@]}" libgtest-dev strace clang-format || exit 1
else
  # lintian checks the Debian package.
  ensure_packages "${BUILD_PACKAGES[@]}" libgtest-dev strace clang-format \
    "${WINDOWS_PACKAGES[@]}" "${EXAMPLE_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}" \
    lintian || exit 1
fi
# Builds and test runs use every core.
CMAKE_BUILD_PARALLEL_LEVEL=$(nproc 2>/dev/null || echo 2)
CTEST_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL
export CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL
logs=build/test-logs
mkdir -p "$logs"

# The summary: one line per stage, and the totals of the test runs.
summary=()
failed=false
passed_total=0 failed_total=0 skipped_total=0
record() {  # record STAGE STATUS DETAIL
  summary+=("$(printf '%-10s %-7s %s' "$1" "$2" "$3")")
  [ "$2" = FAILED ] && failed=true
  return 0
}

# The sources follow .clang-format.
format_stage() {
  local files
  mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cc' '*.h' 2>/dev/null ||
    find src tests fuzz bench -name '*.cc' -o -name '*.h')
  if clang-format --dry-run --Werror "${files[@]}"; then
    record format passed "${#files[@]} files follow .clang-format"
  else
    record format FAILED "run clang-format -i on the files named above"
  fi
}

# workflow_stage NAME: runs the workflow NAME, its output in the stage's log;
# shows CTest's closing lines, or on a failure the end of the log, and
# records the stage with CTest's count line and its skipped tests.
workflow_stage() {
  local stage=$1 log=$logs/$1.log
  echo "== $stage: cmake --workflow --preset $stage (output: $log)"
  cmake --workflow --preset "$stage" >"$log" 2>&1
  local status=$?
  # From "100% tests passed, 0 tests failed out of 174" to the end.
  local closing
  closing=$(sed -n '/tests passed, [0-9]* tests\{0,1\} failed out of/,$p' "$log")
  if [ "$status" -ne 0 ]; then
    echo "== $stage failed; the end of its log:"
    tail -n 60 "$log"
  elif [ -n "$closing" ]; then
    printf '%s\n' "$closing"
  fi
  local count total failures skipped
  count=$(grep -m1 'tests passed, [0-9]* tests\{0,1\} failed out of' <<<"$closing")
  total=$(sed -n 's/.* out of \([0-9]*\)$/\1/p' <<<"$count")
  failures=$(sed -n 's/.*passed, \([0-9]*\) tests\{0,1\} failed.*/\1/p' <<<"$count")
  skipped=$(grep -c '([Ss]kipped)$' <<<"$closing")
  if [ -z "$total" ]; then
    record "$stage" FAILED "ended before any test ran: see $log"
    return
  fi
  passed_total=$((passed_total + total - failures - skipped))
  failed_total=$((failed_total + failures))
  skipped_total=$((skipped_total + skipped))
  record "$stage" "$([ "$status" -eq 0 ] && echo passed || echo FAILED)" \
    "$count, $skipped skipped"
}

print_summary() {
  echo
  echo "== Summary"
  printf '%s\n' "${summary[@]}"
  echo "Tests: $passed_total passed, $failed_total failed, $skipped_total skipped"
  if $failed; then
    echo "FAILED: see the stages above."
    exit 1
  fi
  echo "Every stage passed."
}

format_stage
if $quick; then
  workflow_stage quick
  print_summary
  exit 0
fi

for stage in native scripts wine-x64 wine-x86; do
  workflow_stage "$stage"
done

# The packages, once the test build has passed what they hold.
cached() { sed -n "s/^$1:FILEPATH=//p" build/wine/CMakeCache.txt; }
echo "== packages: scripts/dist.sh, then tests/shipped/check-packages.sh"
if bash scripts/dist.sh >"$logs/packages.log" 2>&1 &&
  sh tests/shipped/check-packages.sh dist/*.deb build/native samples/sample.avi \
    "$(cached TRELVIK_WINE64)" dist/*-win64.zip \
    "$(cached TRELVIK_WINE32)" dist/*-win32.zip >>"$logs/packages.log" 2>&1; then
  record packages passed "$(cd dist && echo *.deb *.zip | wc -w) packages built and checked"
else
  tail -n 40 "$logs/packages.log"
  record packages FAILED "see $logs/packages.log"
fi

for stage in sanitize fuzz; do
  workflow_stage "$stage"
done

print_summary
