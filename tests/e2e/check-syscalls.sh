#!/bin/sh
# check-syscalls.sh STRACE TRELVIK DATA_DIR
#
# Counts, with strace, the system calls that trelvik makes on its input file:
# a regular file is read ahead, so even the worst case (an MPEG stream without
# a sequence header, scanned to 16000 bytes one byte at a time) costs one
# read, a file that ends too early two, and none queries the position (lseek
# from SEEK_CUR); a character device gets one request per operation. Under
# strace each run must also print the same bytes and exit with the same code
# as without it.
set -u
strace=$1
trelvik=$2
data=$3

. "$(dirname "$0")/../support/shell-test.sh"
. "$(dirname "$0")/../support/read-ahead-cases.sh"

trace() {  # trace FILE ARGS...: runs trelvik on FILE; sets $fd, or fails
  file=$1
  name=$(basename "$1")
  shift
  "$trelvik" "$file" "$@" >"$work/plain.out"
  plain_status=$?
  "$strace" -qq -o "$work/trace.all" \
    -e trace=openat,open,close,read,pread64,readv,preadv,preadv2,lseek \
    "$trelvik" "$file" "$@" >"$work/traced.out"
  status=$?
  [ "$status" -eq "$plain_status" ] ||
    error "$name: exit code $status under strace, $plain_status without"
  cmp -s "$work/plain.out" "$work/traced.out" ||
    error "$name: other output under strace"
  fd=$(sed -n "s/^open[a-z]*(.*\/$name\", .*) = \([0-9][0-9]*\)\$/\1/p" \
    "$work/trace.all")
  # Only the calls on the input while it is open: a sanitizer's run time
  # reads files of its own through the same descriptor numbers.
  awk -v name="/$name\"," -v fd="$fd" '
    /^open/ && index($0, name) { open = 1; next }
    open && index($0, "close(" fd ")") == 1 { open = 0 }
    open' "$work/trace.all" >"$work/trace"
  if [ -z "$fd" ]; then
    error "$name: no open of the file in the trace"
    return 1
  fi
}
count() {  # count REGEX: how many of the calls in the trace match
  grep -cE "$1" "$work/trace"
}

check() {  # check PATH READS ARGS...
  path=$1
  expected_reads=$2
  shift 2
  trace "$path" "$@" || return
  reads=$(count "^(read|readv|pread64|preadv|preadv2)\\($fd,")
  position_queries=$(count "^lseek\\($fd, .*SEEK_CUR\\)")
  echo "$name: $reads reads, $position_queries position queries"
  [ "$reads" -eq "$expected_reads" ] ||
    error "$name: $reads reads of the input, not $expected_reads"
  [ "$position_queries" -eq 0 ] ||
    error "$name: $position_queries queries of the position"
}

read_ahead_cases "$data" >"$work/cases"
while read -r path reads args; do
  # shellcheck disable=SC2086 # the crop arguments, one word each
  check "$path" "$reads" $args
done <"$work/cases"

# /dev/zero reads as a file of zeros: the sniff's seek and block, then two
# seeks and four one-byte reads of the AVI reader, each a request of its own.
if trace /dev/zero; then
  calls=$(grep -E "^(read|lseek)\\($fd," "$work/trace" |
    sed -e 's/, ".*", /, /' -e 's/ *= .*//' | tr '\n' ';')
  expected='lseek(3, 0, SEEK_SET);read(3, 16);lseek(3, 64, SEEK_SET);read(3, 1);read(3, 1);lseek(3, 68, SEEK_SET);read(3, 1);read(3, 1);'
  [ "$calls" = "$(echo "$expected" | sed "s/(3,/($fd,/g")" ] ||
    error "/dev/zero: the calls were $calls"
fi

[ "$errors" -eq 0 ] || exit 1
echo "ok: a regular input is read ahead, a device one request at a time"
