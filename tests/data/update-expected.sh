#!/usr/bin/env bash
# Rewrites the expected outputs of the real-file runs from the program's own
# runs, after a deliberate change of its output:
#
#   bash tests/data/update-expected.sh [TRELVIK [EXPECTED_DIR]]
#
# For each EXPECTED_DIR/*.out (tests/data/expected), it runs the "$ trelvik"
# line that the file holds, in tests/data as the tests do, and writes the
# file anew: its description line as it was, the command, "exit" and the exit
# code, then the whole output. An error address, which differs between
# builds, is written as ???????? (any eight hex digits to the harness).
# Without TRELVIK it builds the program first (the preset "default", into
# build/default). Review the change with git diff before committing it.
set -euo pipefail

data=$(cd "$(dirname "$0")" && pwd)

main() {
  local trelvik=${1:-} expected=${2:-$data/expected}
  if [ -z "$trelvik" ]; then
    trelvik=$(build_program)
  fi
  trelvik=$(absolute "$trelvik")
  local file changed=0
  for file in "$expected"/*.out; do
    if rewrite "$trelvik" "$file"; then
      changed=$((changed + 1))
      echo "rewritten: $file"
    fi
  done
  echo "$changed of $(count "$expected") expected outputs rewritten"
}

# Builds trelvik with the users' preset and prints its path.
build_program() {
  local source
  source=$(cd "$data/../.." && pwd)
  (cd "$source" && cmake --preset default >/dev/null &&
    cmake --build --preset default >/dev/null) >&2
  echo "$source/build/default/trelvik"
}

absolute() { (cd "$(dirname "$1")" && echo "$PWD/$(basename "$1")"); }

count() { find "$1" -maxdepth 1 -name '*.out' | wc -l; }

# rewrite TRELVIK FILE: writes FILE anew from the run it names; true when
# that changed it.
rewrite() {
  local trelvik=$1 file=$2 shows command new
  shows=$(sed -n 1p "$file")
  command=$(sed -n 2p "$file")
  case $command in
    '$ trelvik '*) ;;
    *)
      echo "$file: the second line is no '\$ trelvik' command" >&2
      exit 1
      ;;
  esac
  new=$(mktemp)
  run "$trelvik" "$shows" "$command" >"$new"
  if cmp -s "$new" "$file"; then
    rm -f "$new"
    return 1
  fi
  cat "$new" >"$file"
  rm -f "$new"
}

# run TRELVIK SHOWS COMMAND: the expected file of that run.
run() {
  local trelvik=$1 shows=$2 command=$3 status=0 output
  local -a args
  read -r -a args <<<"${command#\$ trelvik }"
  output=$(mktemp)
  (cd "$data" && "$trelvik" "${args[@]}") >"$output" || status=$?
  printf '%s\n%s\nexit %d\n' "$shows" "$command" "$status"
  LC_ALL=C sed 's/^\(Runtime error [ 0-9]\{3\} at \)[0-9A-F]\{8\}/\1????????/' "$output"
  rm -f "$output"
}

main "$@"
