#!/bin/sh
# Renders the manual page as man(1) would and fails on any groff warning;
# then checks that it quotes every fixed console line exactly, since script
# maintainers copy those lines into their scripts. The lines are the tests'
# own, tests/data/console-lines.txt.
#
# Usage: check-manual.sh GROFF MANUAL CONSOLE_LINES
set -u
groff=$1
manual=$2
console_lines=$3

page=$(mktemp) || exit 1
warnings=$(mktemp) || exit 1
trap 'rm -f -- "$page" "$warnings"' EXIT

"$groff" -man -Tutf8 -ww -P-cbou "$manual" 2>"$warnings" >"$page"
if [ -s "$warnings" ]; then
  echo "FAIL: groff warns about $manual:"
  cat "$warnings"
  exit 1
fi

# The page as read at WIDTH columns (LL is two less, as man sets it), its
# lines joined by one blank.
joined() {
  "$groff" -man -Tascii -P-cbou -rLL="$(($1 - 2))n" "$manual" 2>/dev/null |
    tr '\n' ' ' | tr -s ' '
}
# How often the page holds TEXT, its lines joined.
count() { grep -oF -- "$2" "$1" | wc -l; }
joined 1000 >"$page.wide"
trap 'rm -f -- "$page" "$page.wide" "$page.narrow" "$warnings"' EXIT

missing=0
if ! grep -q '^[a-z-]* ' "$console_lines"; then
  echo "FAIL: $console_lines holds no console line"
  exit 1
fi
while IFS= read -r line; do
  # Each quoted line stands alone on a line of the rendered page.
  if ! sed 's/^ *//' "$page" | grep -qxF -- "$line"; then
    echo "FAIL: the manual does not quote: $line"
    missing=1
  fi
  # In the prose too it stays whole at the widths that man and the Windows
  # text are read at: no line break with a hyphen inside or in front of it.
  for width in 60 66 70 72 76 78 80 90 100 120 132; do
    joined "$width" >"$page.narrow"
    if [ "$(count "$page.narrow" "$line")" -ne "$(count "$page.wide" "$line")" ] ||
      grep -qF -- "\"- $line" "$page.narrow"; then
      echo "FAIL: at $width columns, the manual breaks: $line"
      missing=1
    fi
  done
done <<EOF
$(sed -n 's/^[a-z-]* //p' "$console_lines")
EOF
[ "$missing" -eq 0 ] || exit 1
echo "ok: $manual renders without warnings and quotes every console line"
