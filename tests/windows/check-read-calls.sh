#!/bin/sh
# check-read-calls.sh WINE PREFIX TRELVIK_EXE DATA_DIR
#
# Counts, with Wine's relay trace, the calls that trelvik.exe makes on its
# input file: a disk file is read ahead, so even the worst case (an MPEG
# stream without a sequence header, scanned to 16000 bytes one byte at a
# time) costs one ReadFile, a file that ends too early two, and none makes a
# SetFilePointer; NUL, a device, gets one request per operation. Traced, each run must also print the same
# bytes and exit with the same code as without the trace.
set -u
wine=$1
prefix=$2
trelvik=$3
data=$4
WINEPREFIX=$prefix
export WINEPREFIX
windows() { printf 'Z:%s' "$1" | tr / '\\'; }
. "$(dirname "$0")/../support/shell-test.sh"
. "$(dirname "$0")/../support/read-ahead-cases.sh"

# trace FILE NAME ARGS...: runs trelvik.exe on FILE (a Windows name), whose
# CreateFileA shows NAME; leaves trelvik's own calls into KERNEL32 in
# $work/calls, one name a line, or fails.
trace() {
  file=$1
  name=$2
  shift 2
  WINEDEBUG=-all "$wine" "$trelvik" "$file" "$@" >"$work/plain.out" 2>/dev/null
  plain_status=$?
  WINEDEBUG=+relay "$wine" "$trelvik" "$file" "$@" >"$work/traced.out" \
    2>"$work/relay"
  status=$?
  [ "$status" -eq "$plain_status" ] ||
    error "$name: exit code $status traced, $plain_status without"
  cmp -s "$work/plain.out" "$work/traced.out" ||
    error "$name: other output traced"
  # Wine's own processes are traced too: trelvik's calls are those of the
  # thread that opened the file.
  thread=$(grep -F "Call KERNEL32.CreateFileA(" "$work/relay" |
    grep -F "$name\"" | head -n 1 | cut -d : -f 1)
  if [ -z "$thread" ]; then
    error "$name: no CreateFileA of the file in the trace"
    return 1
  fi
  sed -n "s/^$thread:Call KERNEL32\\.\\([A-Za-z]*\\)(.*/\\1/p" "$work/relay" \
    >"$work/calls"
}

check() {  # check PATH READS ARGS...
  name=$(basename "$1")
  expected_reads=$2
  file=$(windows "$1")
  shift 2
  trace "$file" "$name" "$@" || return
  reads=$(grep -c '^ReadFile$' "$work/calls")
  moves=$(grep -c '^SetFilePointer' "$work/calls")
  echo "$name: $reads ReadFile, $moves SetFilePointer"
  [ "$reads" -eq "$expected_reads" ] ||
    error "$name: $reads ReadFile of the input, not $expected_reads"
  [ "$moves" -eq 0 ] || error "$name: $moves SetFilePointer on the input"
}

read_ahead_cases "$data" >"$work/cases"
while read -r path reads args; do
  # shellcheck disable=SC2086 # the crop arguments, one word each
  check "$path" "$reads" $args
done <"$work/cases"

# NUL reads as an empty file: the sniff's seek and its block of 16, which
# falls short, each a request of its own.
if trace NUL NUL; then
  calls=$(grep -E '^(ReadFile|SetFilePointer)' "$work/calls" | tr '\n' ';')
  [ "$calls" = 'SetFilePointer;ReadFile;' ] || error "NUL: the calls were $calls"
fi

[ "$errors" -eq 0 ] || exit 1
echo "ok: a disk file is read ahead, a device one request at a time"
