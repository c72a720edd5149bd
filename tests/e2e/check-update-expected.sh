#!/bin/sh
# check-update-expected.sh TRELVIK DATA_DIR
#
# tests/data/update-expected.sh rewrites the expected outputs from the
# program's own runs: on a copy of them, it changes nothing where they are
# right, and restores byte for byte a file whose exit code and output were
# spoiled, keeping its description line.
set -u
trelvik=$1
data=$2

. "$(dirname "$0")/../support/shell-test.sh"

cp -R "$data/expected" "$work/expected"
update() {
  bash "$data/update-expected.sh" "$trelvik" "$work/expected" >"$work/log" 2>&1 ||
    error "update-expected.sh failed: $(cat "$work/log")"
}

update
diff -r "$data/expected" "$work/expected" >/dev/null ||
  error "on right expectations it changed: $(diff -r "$data/expected" "$work/expected" | head)"

# Spoiled: the exit code, a line of the output, and one line too many.
spoiled=$work/expected/avi-mjpeg-320x240-cropped.out
sed -e 's/^exit .*/exit 7/' -e 's/Raw vertical size: 123/Raw vertical size: 321/' \
  "$data/expected/avi-mjpeg-320x240-cropped.out" >"$spoiled"
printf 'one line more\r\n' >>"$spoiled"
update
cmp -s "$data/expected/avi-mjpeg-320x240-cropped.out" "$spoiled" ||
  error "a spoiled file was not restored: $(od -c "$spoiled" | head)"
diff -r "$data/expected" "$work/expected" >/dev/null ||
  error "the other files changed"

[ "$errors" -eq 0 ] || exit 1
echo "ok: update-expected.sh leaves right expectations and restores spoiled ones"
