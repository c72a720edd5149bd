#!/bin/sh
# run-fuzzer.sh FUZZER [OPTIONS...]: runs a libFuzzer target as a test. It
# passes only when the target ends well having run at least one input
# (libFuzzer closes with "Done N runs"), so that a corpus gone missing or a
# run that tried nothing does not pass for a clean one.
out=$(mktemp) || exit 1
trap 'rm -f "$out"' EXIT
"$@" >"$out" 2>&1
status=$?
cat "$out"
[ "$status" -eq 0 ] || exit "$status"
if ! grep -q '^Done [1-9][0-9]* runs' "$out"; then
  echo "run-fuzzer.sh: $1 ran no input"
  exit 1
fi
