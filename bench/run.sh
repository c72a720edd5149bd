#!/usr/bin/env bash
# Times trelvik against the floor of a do-nothing process and against what a
# user would otherwise run to get a video's size (ffprobe, MediaInfo), side by
# side in one hyperfine run on three real fixtures of the tests (an AVI file,
# an MPEG file, and the worst case for trelvik), and prints each as a ratio to
# the floor and to trelvik on the same file. In the same run, both Windows
# programs under Wine (wine64 and 32-bit Wine), each against a do-nothing
# .exe built by the same mingw-w64 and run the same way: their own floor.
#
# The machines this runs on are shared, and their speed drifts over seconds:
# timed one command after the other, a block of runs can land in a slow
# spell and look slower than the next. So the list of commands is timed in
# ROUNDS rounds of 40 runs each, one after the other, and each command's runs
# of all rounds are pooled before its median is taken; a do-nothing run and
# trelvik's runs on the same host then always sit side by side in time.
#
#   ROUNDS=10 bash bench/run.sh [extra hyperfine options]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

data=tests/data
avi=$data/avi-mjpeg-320x240.avi
mpg=$data/mpeg2-720x576.mpg
worst=$data/mpeg1-audio-only.mpg  # no sequence header: the scan runs to 16000
trelvik=build/bench/trelvik
servers=()
rounds=${ROUNDS:-6}
# One round: a name, the command and what runs before each of its timed
# runs (nothing for the native ones), three words a command.
round=(
  floor "build/bench/noop" true
  "trelvik avi" "$trelvik $avi -ct8 -cb8" true
  "trelvik mpg" "$trelvik $mpg" true
  "trelvik worst" "$trelvik $worst" true
  "ffprobe avi" "ffprobe -v error -show_entries stream=width,height $avi" true
  "ffprobe mpg" "ffprobe -v error -show_entries stream=width,height $mpg" true
  "ffprobe worst" "ffprobe -v error -show_entries stream=width,height $worst" true
  "mediainfo avi" "mediainfo --Inform=Video;%Width%x%Height% $avi" true
  "mediainfo mpg" "mediainfo --Inform=Video;%Width%x%Height% $mpg" true
  "mediainfo worst" "mediainfo --Inform=Video;%Width%x%Height% $worst" true
)

ensure_packages "${BUILD_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" hyperfine \
  ffmpeg mediainfo python3
build build/bench -DBUILD_TESTING=OFF >/dev/null
g++ -O2 -static -o build/bench/noop bench/noop.cc

# The Windows programs, each with its floor and a Wine prefix of its own,
# whose server stays up for the whole run (as it does on a desktop where
# Wine is in use), so that no run pays for starting it. The servers stop
# however the script ends.
trap 'for prefix in "${servers[@]}"; do
  WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2>/dev/null; done' EXIT
# Wine's server is still tearing down a process for some milliseconds after
# it ends, and a run started at once waits for it: up to three times as long,
# at random. A conversion script runs ffmpeg between two trelvik runs, so
# each Wine run starts after a pause (not timed).
pause="sleep 0.05"
for host in "x64 x86_64 wine64 win64" "x86 i686 wine win32"; do
  read -r name processor wine arch <<<"$host"
  dir=build/bench/windows-$name
  build "$dir" --toolchain "cmake/mingw-w64-$processor.cmake" \
    -DBUILD_TESTING=OFF >/dev/null
  "$processor-w64-mingw32-g++" -O2 -static -o "$dir/noop.exe" bench/noop.cc
  prefix=$PWD/build/bench/wine-$name-prefix
  [ -d "$prefix/drive_c" ] ||
    sh tests/windows/wine-prefix.sh "/usr/lib/wine/$wine" "$prefix" "$arch"
  # (It may be up already: that is as good.)
  WINEPREFIX=$prefix /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1 || true
  servers+=("$prefix")
  run="env WINEPREFIX=$prefix WINEDEBUG=-all /usr/lib/wine/$wine"
  round+=(
    "$name floor" "$run $dir/noop.exe" "$pause"
    "$name trelvik avi" "$run $dir/trelvik.exe $avi -ct8 -cb8" "$pause"
    "$name trelvik mpg" "$run $dir/trelvik.exe $mpg" "$pause"
    "$name trelvik worst" "$run $dir/trelvik.exe $worst" "$pause")
done

# "NAME #R": round R of NAME. hyperfine pairs the Nth --prepare with the Nth
# command.
prepares=()
commands=()
for r in $(seq "$rounds"); do
  for ((i = 0; i < ${#round[@]}; i += 3)); do
    prepares+=(--prepare "${round[i + 2]}")
    commands+=(-n "${round[i]} #$r" "${round[i + 1]}")
  done
done
# -N: no shell in between; -i: trelvik's answer is its exit code, not 0.
hyperfine -N -i --warmup 3 --runs 40 --style basic \
  --export-json build/bench/results.json "${prepares[@]}" "$@" \
  "${commands[@]}" >/dev/null

# Medians: a run now and then is slowed by the machine, not by the program.
python3 - build/bench/results.json <<'PY'
import json, statistics, sys
runs = {}
for r in json.load(open(sys.argv[1]))["results"]:
    runs.setdefault(r["command"].rsplit(" #", 1)[0], []).extend(r["times"])
median = {name: statistics.median(times) for name, times in runs.items()}
print(f"{'command':<21}{'runs':>6}{'median':>11}{'× floor':>10}{'× trelvik':>11}")
for name, times in runs.items():
    # Each host against its own floor: "x64 trelvik avi" against "x64 floor".
    host = name.split()[0] + " " if name.split()[0] in ("x64", "x86") else ""
    floor = median[host + "floor"]
    same_file = "trelvik " + name.split()[-1]
    vs = (median[name] / median[same_file]
          if same_file in median and not host and not name.startswith("trelvik")
          else None)
    print(f"{name:<21}{len(times):>6}{median[name] * 1e3:>9.3f}ms"
          f"{median[name] / floor:>10.2f}{'' if vs is None else f'{vs:>11.1f}'}")
PY
