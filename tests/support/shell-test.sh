# Sourced by the shell-script tests: a scratch folder, $work, removed on
# exit; error, which reports a failed check and counts it in $errors; and
# console_text, trelvik's fixed console lines.
work=$(mktemp -d) || exit 1
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf -- "$work"' EXIT
errors=0
error() {
  echo "FAIL: $*"
  errors=$((errors + 1))
}

# console_text NAME [PLACEHOLDER VALUE]: the fixed console line NAME of
# tests/data/console-lines.txt, without its CR LF, with PLACEHOLDER put in by
# VALUE.
console_lines=$(cd "$(dirname "$0")/../data" && pwd)/console-lines.txt
console_text() {
  line=$(sed -n "s/^$1 //p" "$console_lines")
  if [ -z "$line" ]; then
    echo "FAIL: $console_lines holds no line '$1'" >&2
    exit 1
  fi
  if [ $# -eq 3 ]; then
    printf '%s\n' "$line" | awk -v p="$2" -v v="$3" \
      '{ i = index($0, p); print substr($0, 1, i - 1) v substr($0, i + length(p)) }'
  else
    printf '%s\n' "$line"
  fi
}
