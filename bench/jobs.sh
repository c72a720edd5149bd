#!/usr/bin/env bash
# Times the shell conversion script on a folder of videos with --jobs 1, 2
# and 4, side by side in one hyperfine run, and prints each median as a
# ratio to --jobs 1. The folder: eight one-minute clips, 640x480 MPEG-4 with
# sound, made once in build/bench/jobs-in; each run converts them anew
# (--force) into build/bench/jobs-out.
#
#   bash bench/jobs.sh [extra hyperfine options, e.g. --runs 5]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

ensure_packages "${BUILD_PACKAGES[@]}" hyperfine ffmpeg python3
build build/bench -DBUILD_TESTING=OFF >/dev/null
in=build/bench/jobs-in
out=build/bench/jobs-out
if [ ! -e "$in/done-60" ]; then
  rm -rf "$in"
  mkdir -p "$in"
  for n in 1 2 3 4 5 6 7 8; do
    ffmpeg -nostdin -loglevel error -f lavfi -i "testsrc=size=640x480:rate=25" \
      -f lavfi -i "sine=frequency=$((200 * n))" -t 60 -c:v mpeg4 -q:v 3 -c:a mp2 \
      "$in/clip $n.avi"
  done
  touch "$in/done-60"
fi

export PATH="$PWD/build/bench:$PATH"
script=examples/convert-for-phone.sh
hyperfine --warmup 1 --runs 3 --style basic \
  --export-json build/bench/jobs.json "$@" \
  -n "jobs 1" "sh $script --force --jobs 1 $in $out" \
  -n "jobs 2" "sh $script --force --jobs 2 $in $out" \
  -n "jobs 4" "sh $script --force --jobs 4 $in $out" \
  >/dev/null

python3 bench/ratio-table.py build/bench/jobs.json "× jobs 1"
