#!/usr/bin/env bash
# Installs what is missing and runs every test, stage by stage, then prints one
# summary of them all; exits 1 when any stage failed.
#
#   scripts/test.sh          every stage:
#     format          the C++ sources against .clang-format;
#     windows-x64/x86 both trelvik.exe with their test helpers, cross-built;
#     build/test      trelvik and its tests, the same end-to-end cases against
#                     both trelvik.exe programs (each under its Wine), the
#                     manual page and the conversion scripts;
#     packages        the Debian package (lintian --pedantic: no error or
#                     warning) and the two Windows .zips, checked;
#     build/sanitize  the native tests with AddressSanitizer and UBSan;
#     build/fuzz      the corpus of each fuzz target, then a short fuzzing run.
#   scripts/test.sh --quick  while working: the format check and the native
#                     suite alone in build/quick (unit tests, end-to-end and
#                     real-file cases, fault injection, the unprivileged run,
#                     the system call count).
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
jobs=$(nproc 2>/dev/null || echo 2)
logs=build/test-logs
mkdir -p "$logs"

# The summary: one line per stage, and whether any failed.
summary=()
failed=false
record() {  # record STAGE STATUS DETAIL
  summary+=("$(printf '%-16s %-7s %s' "$1" "$2" "$3")")
  [ "$2" = FAILED ] && failed=true
  return 0
}

# ctest_stage STAGE DIR [CTEST OPTIONS...]: runs the tests of DIR quietly,
# keeping every test's output in a JUnit file, shows the failed ones again
# with their output, and records how many ran, passed, were skipped and
# failed.
junit_of() { echo "$PWD/$logs/${1//\//-}.xml"; }  # junit_of STAGE
ctest_stage() {
  local stage=$1 dir=$2
  shift 2
  local junit
  junit=$(junit_of "$stage")
  echo "== $stage: running the tests (their output: $junit)"
  ctest --test-dir "$dir" --quiet -j "$jobs" --output-junit "$junit" "$@"
  local status=$?
  if [ "$status" -ne 0 ]; then
    echo "== $stage: the failed tests once more, with their output"
    ctest --test-dir "$dir" --rerun-failed --output-on-failure "$@"
  fi
  local attributes total failures skipped
  attributes=$(tr '\n\t' '  ' <"$junit" 2>/dev/null | grep -o '<testsuite [^>]*>')
  total=$(sed -n 's/.* tests="\([0-9]*\)".*/\1/p' <<<"$attributes")
  failures=$(sed -n 's/.* failures="\([0-9]*\)".*/\1/p' <<<"$attributes")
  skipped=$(sed -n 's/.* skipped="\([0-9]*\)".*/\1/p' <<<"$attributes")
  local detail="${total:-0} tests: $((${total:-0} - ${failures:-0} - ${skipped:-0})) passed, ${failures:-0} failed, ${skipped:-0} skipped"
  if [ "$status" -eq 0 ] && [ "${total:-0}" -gt 0 ]; then
    record "$stage" passed "$detail"
  else
    record "$stage" FAILED "$detail"
  fi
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

print_summary() {
  echo
  echo "== Summary"
  printf '%s\n' "${summary[@]}"
  if $failed; then
    echo "FAILED: see the stages above."
    exit 1
  fi
  echo "Every stage passed."
}

format_stage

if $quick; then
  if build build/quick -DBUILD_TESTING=ON -DTRELVIK_WERROR=ON; then
    ctest_stage build/quick build/quick -L '^(unit|e2e|syscalls)$'
  else
    record build/quick FAILED "the build failed"
  fi
  print_summary
  exit 0
fi

windows_built=true
for pair in "windows windows-x64" "windows-x86 windows-x86"; do
  read -r preset stage <<<"$pair"
  if cmake --preset "$preset" -DTRELVIK_WERROR=ON &&
    cmake --build --preset "$preset" -j "$jobs" --target trelvik windows_test_helpers; then
    record "$stage" passed "trelvik.exe and its test helpers built"
  else
    record "$stage" FAILED "the cross build failed"
    windows_built=false
  fi
done

# Passing without these would prove nothing about trelvik.exe, the conversion
# scripts, the manual page or the system calls.
require_tests() {  # require_tests LABEL WHAT
  local count
  count=$(ctest --test-dir build/test -N -L "$1" | sed -n 's/^Total Tests: //p')
  if [ "${count:-0}" -eq 0 ]; then
    echo "ERROR: no test with the label $1: $2 is untested." >&2
    record "label $1" FAILED "no test: $2 is untested"
  fi
}

if $windows_built &&
  build build/test -DBUILD_TESTING=ON -DTRELVIK_WERROR=ON \
    -DTRELVIK_WINDOWS_BUILD="$PWD/build/windows" \
    -DTRELVIK_WINDOWS_X86_BUILD="$PWD/build/windows-x86"; then
  ctest_stage build/test build/test
  require_tests unit "the modules"
  require_tests e2e "the native program"
  require_tests wine-x64 "the 64-bit trelvik.exe"
  require_tests wine-x86 "the 32-bit trelvik.exe"
  require_tests example "the conversion scripts"
  require_tests manual "the manual page"
  require_tests syscalls "the read-ahead of the input"

  cached() { sed -n "s/^$1:FILEPATH=//p" build/test/CMakeCache.txt; }
  if bash scripts/dist.sh &&
    sh tests/shipped/check-packages.sh dist/*.deb build/test samples/sample.avi \
      "$(cached TRELVIK_WINE64)" dist/*-win64.zip \
      "$(cached TRELVIK_WINE32)" dist/*-win32.zip; then
    record packages passed "$(cd dist && echo *.deb *.zip | wc -w) packages built and checked"
  else
    record packages FAILED "see the check above"
  fi
else
  record build/test FAILED "not built"
  record packages FAILED "not built: they need the tested build"
fi

if build build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
  -DTRELVIK_WERROR=ON -DTRELVIK_SANITIZE=ON; then
  ctest_stage build/sanitize build/sanitize
else
  record build/sanitize FAILED "the build failed"
fi

if CC=clang CXX=clang++ build build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING=OFF -DTRELVIK_WERROR=ON -DTRELVIK_FUZZ=ON; then
  # Keeps the end of each fuzz run's output, where libFuzzer counts its runs.
  ctest_stage build/fuzz build/fuzz --test-output-size-passed 4096 \
    --test-output-truncation head
  # libFuzzer ends each run with "Done N runs in S second(s)".
  runs=$(grep -o 'Done [0-9]* runs' "$(junit_of build/fuzz)" |
    awk '{ n += $2 } END { print n + 0 }')
  record "fuzz executions" "$([ "$runs" -gt 0 ] && echo passed || echo FAILED)" \
    "$runs inputs run by the fuzz targets"
else
  record build/fuzz FAILED "the build failed"
fi

print_summary
