#!/usr/bin/env bash
# Times the shell conversion script on a library of eight five-minute
# DVD-like clips (720x576 MPEG-2 at 25 frames a second, 16:9, with AC-3
# sound; four interlaced, top field first, and four progressive) against
# ffmpeg alone running the same filters and options on the same files, in
# one hyperfine run, and prints each median as a ratio to ffmpeg alone. Also
# times the script's --dry-run, which runs everything of the script but
# ffmpeg (trelvik, ffprobe, the checks), and gives its cost per file.
#
# The clips are made once in build/bench/library-in; each run converts them
# anew (--force) into build/bench/library-out.
#
#   bash bench/library.sh [extra hyperfine options, e.g. --runs 5]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

ensure_packages "${BUILD_PACKAGES[@]}" hyperfine ffmpeg python3
build build/bench -DBUILD_TESTING=OFF >/dev/null
in=$PWD/build/bench/library-in
out=$PWD/build/bench/library-out
alone=$PWD/build/bench/library-alone

# make_clips: the eight clips, each with a moving picture and a tone.
make_clips() {
  [ -e "$in/done-300" ] && return
  rm -rf "$in"
  mkdir -p "$in"
  local n source fields
  for n in 1 2 3 4 5 6 7 8; do
    # Interlaced: two moments of 50 a second woven into each frame.
    source="testsrc2=size=720x576:rate=25" fields=()
    if [ "$n" -le 4 ]; then
      source="testsrc2=size=720x576:rate=50,interlace=scan=tff"
      fields=(-flags +ilme+ildct -top 1)
    fi
    ffmpeg -nostdin -loglevel error -f lavfi -i "$source" \
      -f lavfi -i "sine=frequency=$((200 * n)):sample_rate=48000" -t 300 \
      -c:v mpeg2video -b:v 5M "${fields[@]}" -aspect 16:9 \
      -c:a ac3 -b:a 192k -f vob "$in/clip $n.vob"
  done
  touch "$in/done-300"
}

# write_alone: a script that runs, for each clip, the ffmpeg command that the
# conversion script runs on it (the filters it chooses for a 16:9 picture,
# interlaced or not, and its options), and nothing else.
write_alone() {
  local options='-c:v mpeg4 -b:v 256k -maxrate 300k -bufsize 400k -level 3 -c:a aac -b:a 48k -ar 22050 -ac 1'
  cat >build/bench/ffmpeg-alone.sh <<SCRIPT
#!/bin/sh
mkdir -p "$alone"
for n in 1 2 3 4 5 6 7 8; do
  deinterlace=
  [ "\$n" -le 4 ] && deinterlace='bwdif=mode=send_field:parity=tff:deint=all,'
  (cd "$in" && ffmpeg -nostdin -hide_banner -loglevel error -y -i "file:clip \$n.vob" \\
    -map 0:v:0 -map '0:a:0?' -sn -dn \\
    -vf "\${deinterlace}fps=15,crop=iw-0-0:ih-0-0:0:0,scale=176:100,setsar=1" \\
    $options -movflags +faststart -f 3gp "file:$alone/clip \$n.3gp") || exit 1
done
SCRIPT
}

make_clips
write_alone
export PATH="$PWD/build/bench:$PATH"
script=examples/convert-for-phone.sh
hyperfine --warmup 1 --runs 3 --style basic \
  --export-json build/bench/library.json "$@" \
  -n "ffmpeg alone" "sh build/bench/ffmpeg-alone.sh" \
  -n "script" "sh $script --force '$in' '$out'" \
  -n "script --dry-run" "sh $script --dry-run --force '$in' '$out'" \
  >/dev/null

python3 bench/ratio-table.py build/bench/library.json "× ffmpeg alone"
# The script's cost outside ffmpeg, per file of the eight.
python3 - build/bench/library.json <<'PY'
import json, statistics, sys
alone, script, dry = (statistics.median(r["times"])
                      for r in json.load(open(sys.argv[1]))["results"])
print(f"outside ffmpeg, per file: {(script - alone) / 8 * 1000:.0f} ms "
      f"(the whole run less ffmpeg alone); --dry-run {dry / 8 * 1000:.0f} ms")
PY
