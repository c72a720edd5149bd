#!/bin/sh
# check-presets.sh CMAKE CTEST SOURCE_DIR
#
# No test stage can pass by testing nothing:
# - every test preset fails when its selection holds no test: each is run on
#   a project that has the same presets and no test at all;
# - the configure of each stage fails when a tool that its tests need is
#   missing, and names it: the project is configured with each stage's
#   configure preset, with one of its tools at a path where there is none.
set -u
cmake=$1
ctest=$2
source_dir=$3

. "$source_dir/tests/support/shell-test.sh"

# The presets of one kind, by name, as CMAKE or CTEST lists them.
presets() {  # presets COMMAND
  "$@" --list-presets 2>/dev/null | sed -n 's/^  "\([^"]*\)".*/\1/p'
}

# 1. An empty project with the same presets (and the toolchain files they
#    name): every configure preset configures it, every test preset finds no
#    test there.
empty=$work/empty
mkdir "$empty"
cp "$source_dir/CMakePresets.json" "$empty/"
cp -R "$source_dir/cmake" "$empty/"
printf '%s\n' 'cmake_minimum_required(VERSION 3.25)' 'project(empty NONE)' \
  'enable_testing()' >"$empty/CMakeLists.txt"
for preset in $(cd "$empty" && presets "$cmake"); do
  (cd "$empty" && "$cmake" --preset "$preset") >"$work/configure.log" 2>&1 ||
    error "configure preset $preset: $(tail -n 5 "$work/configure.log")"
done
tested=0
for preset in $(cd "$empty" && presets "$ctest"); do
  tested=$((tested + 1))
  (cd "$empty" && "$ctest" --preset "$preset") >"$work/test.log" 2>&1
  status=$?
  if [ "$status" -eq 0 ]; then
    error "test preset $preset passes with no test selected"
  elif ! grep -q 'No tests were found' "$work/test.log"; then
    error "test preset $preset failed otherwise: $(tail -n 5 "$work/test.log")"
  fi
done
[ "$tested" -gt 0 ] || error "no test preset listed"

# 2. The project itself, configured as each stage configures it, with one of
#    the tools of that stage missing (a path where there is none).
while IFS=: read -r preset variable tool; do
  (cd "$source_dir" && "$cmake" --preset "$preset" -B "$work/project" \
    "-D$variable=$work/missing/$tool") >"$work/configure.log" 2>&1
  status=$?
  if [ "$status" -eq 0 ]; then
    error "configure preset $preset passes without $tool"
  elif ! grep -q 'Tools that these tests need are missing' "$work/configure.log" ||
    ! grep -q "^ *$tool " "$work/configure.log"; then
    error "configure preset $preset without $tool failed otherwise:" \
      "$(tail -n 8 "$work/configure.log")"
  fi
  rm -rf "$work/project"
done <<'TOOLS'
native:TRELVIK_STRACE:strace
scripts:TRELVIK_FFMPEG:ffmpeg
scripts:TRELVIK_GROFF:groff
wine:TRELVIK_WINE64:wine64
wine:TRELVIK_MINGW_X86_OBJDUMP:i686-w64-mingw32-objdump
sanitize:TRELVIK_FFPROBE:ffprobe
TOOLS

[ "$errors" -eq 0 ] || exit 1
echo "ok: every test preset fails on no test, every stage's configure on a missing tool"
