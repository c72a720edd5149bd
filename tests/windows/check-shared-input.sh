#!/bin/sh
# check-shared-input.sh WINE PREFIX WINDOWS_BUILD SAMPLE
#
# trelvik.exe on an input file in the ways that the end-to-end harness cannot
# set up, each run through input_runner.exe:
#   - through a named pipe, a handle that cannot be positioned: the sniff's
#     seek fails, and the run stops there with the system's error number
#     (its report line right after the line that names the file);
#   - while another process holds the file open for writing, sharing it: the
#     file opens and the run completes;
#   - on a read-only medium (a read-only bind mount, which binds root too;
#     where none can be made, said and left out): the file opens for reading
#     and the run completes.
set -u
wine=$1
prefix=$2
build=$3
sample=$4
WINEPREFIX=$prefix
WINEDEBUG=-all
export WINEPREFIX WINEDEBUG
windows() { printf 'Z:%s' "$1" | tr / '\\'; }
. "$(dirname "$0")/../support/shell-test.sh"
# The read-only mount comes off before the folder goes.
trap 'umount "$work/read-only" 2>/dev/null; rm -rf -- "$work"' EXIT
runner=$build/input_runner.exe
trelvik=$(windows "$build/trelvik.exe")
cp "$sample" "$work/sample.avi"

# run NAME MODE FILE: the output without CR in $work/NAME, the exit code in
# $status.
run() {
  "$wine" "$runner" "$2" "$trelvik" "$(windows "$3")" >"$work/$1.raw" 2>/dev/null
  status=$?
  tr -d '\r\000' <"$work/$1.raw" >"$work/$1"
}

run pipe pipe "$work/sample.avi"
report=$(tail -n 1 "$work/pipe")
number=$(printf '%s\n' "$report" | sed -n 's/^Runtime error  *\([0-9]*\) at [0-9A-F]\{8\}$/\1/p')
[ -n "$number" ] && [ "$number" != 0 ] && [ "$status" -eq "$number" ] ||
  error "through a pipe: exit code $status, last line [$report], not a stop"
tail -n 2 "$work/pipe" | head -n 1 | grep -q '^Opened file "\\\\\.\\pipe\\' ||
  error "through a pipe: the stop is not right after the line naming the pipe"

# The typical run's last line and exit code, without crops: 320x240 gives 132.
expect_complete() {  # expect_complete NAME
  [ "$status" -eq 132 ] && [ "$(tail -n 1 "$work/$1")" = "$(console_text calculated N 132)" ] ||
    error "$1: exit code $status, last line [$(tail -n 1 "$work/$1")], not 132"
}
run held held "$work/sample.avi"
expect_complete held

mkdir "$work/read-only"
if [ "$(id -u)" -eq 0 ] && mount --bind "$work" "$work/read-only" 2>/dev/null &&
  mount -o remount,ro,bind "$work/read-only" 2>/dev/null; then
  if touch "$work/read-only/written" 2>/dev/null; then
    error "the read-only mount takes writes"
  fi
  "$wine" "$runner" held "$trelvik" "$(windows "$work/read-only/sample.avi")" >/dev/null 2>&1
  [ $? -eq 91 ] || error "the file on the read-only mount opened for writing"
  "$wine" "$trelvik" "$(windows "$work/read-only/sample.avi")" >"$work/read-only.raw" 2>/dev/null
  status=$?
  tr -d '\r\000' <"$work/read-only.raw" >"$work/read-only.out"
  [ "$status" -eq 132 ] && [ "$(tail -n 1 "$work/read-only.out")" = "$(console_text calculated N 132)" ] ||
    error "on a read-only medium: exit code $status, last line [$(tail -n 1 "$work/read-only.out")]"
else
  echo "(no read-only bind mount could be made: that case is left out)"
fi

[ "$errors" -eq 0 ] || exit 1
echo "ok: a pipe stops at the seek, a shared and a read-only file open"
