#!/bin/sh
# check-fuzz-runner.sh RUN_FUZZER
#
# run-fuzzer.sh passes a fuzz target only when it ends well having run at
# least one input: a stand-in target says what libFuzzer says at its end and
# exits as a case tells.
set -u
run_fuzzer=$1

. "$(dirname "$0")/../support/shell-test.sh"

target=$work/target
# expect PASS|FAIL STATUS LAST_LINE: the stand-in prints LAST_LINE and exits
# with STATUS.
expect() {
  printf '#!/bin/sh\necho "INFO: a line of libFuzzer'"'"'s"\necho "%s"\nexit %s\n' \
    "$3" "$2" >"$target"
  chmod +x "$target"
  sh "$run_fuzzer" "$target" -runs=0 >"$work/out" 2>&1
  status=$?
  case $1 in
    PASS) [ "$status" -eq 0 ] || error "'$3', exit $2: failed ($status)" ;;
    FAIL) [ "$status" -ne 0 ] || error "'$3', exit $2: passed" ;;
  esac
}

expect PASS 0 'Done 1 runs in 0 second(s)'
expect PASS 0 'Done 12345 runs in 5 second(s)'
expect FAIL 0 'Done 0 runs in 0 second(s)'
expect FAIL 0 'INFO: no corpus'
expect FAIL 1 'Done 12 runs in 5 second(s)'
expect FAIL 77 'Done 12 runs in 5 second(s)'

[ "$errors" -eq 0 ] || exit 1
echo "ok: run-fuzzer.sh passes only a target that ran an input and ended well"
