#!/bin/sh
# check-pipe-input.sh TRELVIK SAMPLE: the input file a pipe with a writer
# (cat SAMPLE | trelvik /dev/stdin). A pipe is no regular file, so it is read
# one request per operation and cannot be positioned: the sniff's seek stops
# the run with ESPIPE, 29, after the line that names the file.
set -u
trelvik=$1
sample=$2
. "$(dirname "$0")/../support/shell-test.sh"

cat "$sample" | "$trelvik" /dev/stdin >"$work/out"
status=$?
printf '\r\n%s\r\n\r\n%s\r\n%s' "$(console_text banner)" \
  "$(console_text opened NAME /dev/stdin)" \
  "$(console_text report 'NNN at XXXXXXXX' ' 29 at ')" >"$work/expected"
head -c "$(wc -c <"$work/expected")" "$work/out" | cmp -s - "$work/expected" &&
  [ "$(wc -c <"$work/out")" -eq $(($(wc -c <"$work/expected") + 11)) ] || {
  echo "FAIL: the output is not the lines up to the name and the stop with 29:"
  od -c "$work/out"
  exit 1
}
[ "$status" -eq 29 ] || {
  echo "FAIL: exit code $status, not 29"
  exit 1
}
echo "ok: a pipe stops with 29 at the sniff's seek"
