#!/usr/bin/env bash
# Times trelvik against the floor of a do-nothing process and against what a
# user would otherwise run to get a video's size (ffprobe, MediaInfo), side by
# side in one hyperfine run on three real fixtures of the tests (an AVI file,
# an MPEG file, and the worst case for trelvik), and prints each as a ratio to
# the floor and to trelvik on the same file. In the same run, both Windows
# programs under Wine (wine64 and 32-bit Wine), each against a do-nothing
# .exe built by the same mingw-w64 and run the same way: their own floor.
#
#   bash bench/run.sh [extra hyperfine options, e.g. --min-runs 500]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

data=tests/data
avi=$data/avi-mjpeg-320x240.avi
mpg=$data/mpeg2-720x576.mpg
worst=$data/mpeg1-audio-only.mpg  # no sequence header: the scan runs to 16000
trelvik=build/bench/trelvik
servers=()
# What runs before each timed run, command by command: nothing for the
# native ones.
prepare=()
for _ in $(seq 10); do prepare+=(--prepare true); done

ensure_packages "${BUILD_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" hyperfine \
  ffmpeg mediainfo python3
build build/bench -DBUILD_TESTING=OFF >/dev/null
g++ -O2 -static -o build/bench/noop bench/noop.cc

# The Windows programs, each with its floor and a Wine prefix of its own,
# whose server stays up for the whole run (as it does on a desktop where
# Wine is in use), so that no run pays for starting it.
wine_commands=()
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
  run="env WINEPREFIX=$prefix WINEDEBUG=-all /usr/lib/wine/$wine"
  # Wine's server is still tearing down a process for some milliseconds
  # after it ends, and a run started at once waits for it: up to three times
  # as long, at random. A conversion script runs ffmpeg between two trelvik
  # runs, so each Wine run starts after a pause (not timed).
  wine_commands+=(
    -n "$name floor" "$run $dir/noop.exe"
    -n "$name trelvik avi" "$run $dir/trelvik.exe $avi -ct8 -cb8"
    -n "$name trelvik mpg" "$run $dir/trelvik.exe $mpg"
    -n "$name trelvik worst" "$run $dir/trelvik.exe $worst")
  for _ in 1 2 3 4; do prepare+=(--prepare "sleep 0.05"); done
  servers+=("$prefix")
done
trap 'for prefix in "${servers[@]}"; do
  WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2>/dev/null; done' EXIT


# -N: no shell in between; -i: trelvik's answer is its exit code, not 0.
hyperfine -N -i --warmup 20 --min-runs 100 --style basic \
  --export-json build/bench/results.json "${prepare[@]}" "$@" \
  -n floor "build/bench/noop" \
  -n "trelvik avi" "$trelvik $avi -ct8 -cb8" \
  -n "trelvik mpg" "$trelvik $mpg" \
  -n "trelvik worst" "$trelvik $worst" \
  -n "ffprobe avi" "ffprobe -v error -show_entries stream=width,height $avi" \
  -n "ffprobe mpg" "ffprobe -v error -show_entries stream=width,height $mpg" \
  -n "ffprobe worst" "ffprobe -v error -show_entries stream=width,height $worst" \
  -n "mediainfo avi" "mediainfo --Inform=Video;%Width%x%Height% $avi" \
  -n "mediainfo mpg" "mediainfo --Inform=Video;%Width%x%Height% $mpg" \
  -n "mediainfo worst" "mediainfo --Inform=Video;%Width%x%Height% $worst" \
  "${wine_commands[@]}" >/dev/null

# Medians: a run now and then is slowed by the machine, not by the program.
python3 - build/bench/results.json <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
print(f"{'command':<21}{'median':>10}{'mean':>10}{'× floor':>10}{'× trelvik':>11}")
for name, r in results.items():
    # Each host against its own floor: "x64 trelvik avi" against "x64 floor".
    host = name.split()[0] + " " if name.split()[0] in ("x64", "x86") else ""
    floor = results[host + "floor"]["median"]
    same_file = "trelvik " + name.split()[-1]
    vs = (r["median"] / results[same_file]["median"]
          if same_file in results and not host and not name.startswith("trelvik")
          else None)
    print(f"{name:<21}{r['median'] * 1e3:>8.3f}ms{r['mean'] * 1e3:>8.3f}ms"
          f"{r['median'] / floor:>10.2f}{'' if vs is None else f'{vs:>11.1f}'}")
PY
