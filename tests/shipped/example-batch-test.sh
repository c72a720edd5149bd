#!/bin/sh
# Runs examples/convert-for-phone.bat under Wine's cmd, with trelvik.exe on
# the PATH and a stand-in for ffmpeg.exe (there is no Windows ffmpeg here)
# that records what it was asked for, on the inputs of the shell script's
# test plus a name full of characters that cmd treats specially, into a
# folder whose name has some too. Checks, as the shell script's test does:
#   - the ffmpeg command line asked for each video: cropped by trelvik's
#     amounts, scaled to 176 by trelvik's height, MPEG-4 held to level 3;
#     with --letterbox padded to 176x144 with the picture centred, with
#     --h263 the same as H.263;
#   - every file that cannot be converted listed at the end with the reason in
#     words and trelvik's last line (a file it cannot open or read, with a
#     stand-in for trelvik.exe), and no file made for it;
#   - --dry-run: nothing asked of ffmpeg, no folder, the exit code of a real
#     run;
#   - a wrong option: the usage and exit code 2;
#   - the batch lines of the Windows users' README.txt, run as they stand.
#
# Usage: example-batch-test.sh WINE PREFIX WINDOWS_BUILD SOURCE_DIR TRELVIK
# (TRELVIK: the native program, which gives the expected heights)
set -u
wine=$1
prefix=$2
windows_build=$3
source_dir=$4
trelvik=$5

. "$source_dir/tests/support/shell-test.sh"
. "$source_dir/tests/shipped/example-inputs.sh"
windows() { printf 'Z:%s' "$1" | tr / '\\'; }

mkdir "$work/bin" "$work/in" "$work/stand-in"
cp "$windows_build/trelvik.exe" "$windows_build/ffmpeg-stub/ffmpeg.exe" "$work/bin/"
cp "$windows_build/trelvik-stub/trelvik.exe" "$work/stand-in/"
make_example_inputs "$source_dir/tests/data" "$work/in" "rock & roll (^ wow!).avi"
out="$work/out (x) & y"

WINEPREFIX=$prefix
WINEDEBUG=-all
WINEPATH=$(windows "$work/bin")
FFMPEG_STUB_LOG=$(windows "$work/ffmpeg.log")
export WINEPREFIX WINEDEBUG WINEPATH FFMPEG_STUB_LOG
batch=$(windows "$source_dir/examples/convert-for-phone.bat")

# convert NAME [ARGUMENT...]: runs the batch file, its output (LF line ends)
# in $work/NAME.log and what ffmpeg.exe was asked in $work/NAME.ffmpeg, its
# exit code in $status. Folders are given as Unix paths.
convert() {
  name=$1
  shift
  for arg; do
    case $arg in /*) arg=$(windows "$arg") ;; esac
    set -- "$@" "$arg"
    shift
  done
  rm -f "$work/ffmpeg.log"
  "$wine" cmd /c "$batch" "$@" >"$work/$name.log.crlf" 2>&1
  status=$?
  tr -d '\r' <"$work/$name.log.crlf" >"$work/$name.log"
  : >"$work/$name.ffmpeg"
  [ ! -f "$work/ffmpeg.log" ] || tr -d '\r' <"$work/ffmpeg.log" >"$work/$name.ffmpeg"
}

# asked LOG INPUT VF OUTPUT [OPTIONS]: whether ffmpeg.exe was asked to make
# OUTPUT of INPUT with the filters VF (and OPTIONS), in the log LOG.
asked() {
  grep -F -- "-i \"file:$(windows "$2")\" " "$1" | grep -F -- "-vf \"$3\" " |
    grep -F -- "${5:-}" | grep -qF -- "\"file:$(windows "$4")\""
}

mpeg4='-c:v mpeg4 -b:v 256k -maxrate 300k -bufsize 400k -level 3 -r 15 '
convert all -ct8 -cb8 '-cl$10' "$work/in" "$out"
[ "$status" -eq 1 ] || error "exit code $status, not 1 (some files failed)"
example_conversions "$work/in" >"$work/conversions"
while IFS= read -r name; do
  stem=${name%.*}
  "$trelvik" "$work/in/$name" -ct8 -cb8 '-cl$10' >/dev/null
  height=$?
  asked "$work/all.ffmpeg" "$work/in/$name" \
    "crop=iw-16-0:ih-8-8:16:8,scale=176:$height,setsar=1" "$out/$stem.3gp" "$mpeg4" ||
    error "$name: ffmpeg was not asked for 176x$height, MPEG-4 level 3, into $stem.3gp"
  [ -f "$out/$stem.3gp" ] || error "$name: no $stem.3gp"
done <"$work/conversions"
check_no_stray_outputs "$out"
check_listed "$work/all.log" 'Not converted:' '"' "$EXAMPLE_NOT_CONVERTED"
converted=$(wc -l <"$work/conversions")
grep -qxF "Converted $converted of 19 files to \"$(windows "$out")\"." "$work/all.log" ||
  error "no 'Converted $converted of 19 files' line"
grep -qx 'Cropping: Top=8 Bottom=8 Left=16 Right=0' "$work/all.log" ||
  error "trelvik's cropping line is not in the log"

# The dry run: the same heights and list (but for ffmpeg's failure), the
# same exit code, nothing asked of ffmpeg, no folder.
convert dry --dry-run -ct8 -cb8 '-cl$10' "$work/in" "$work/dry-out"
[ "$status" -eq 1 ] || error "--dry-run: exit code $status, not 1 as the real run"
[ ! -e "$work/dry-out" ] || error "--dry-run made its output folder"
[ ! -s "$work/dry.ffmpeg" ] || error "--dry-run ran ffmpeg"
while IFS= read -r name; do
  "$trelvik" "$work/in/$name" -ct8 -cb8 '-cl$10' >/dev/null
  grep -qxF "would make \"$(windows "$work/dry-out")\\${name%.*}.3gp\" (176x$?)" "$work/dry.log" ||
    error "--dry-run: no 'would make' line for $name"
done <"$work/conversions"
check_listed "$work/dry.log" 'Would not convert:' '"' \
  "$(printf '%s\n' "$EXAMPLE_NOT_CONVERTED" | grep -v '^cut-short')"
mkdir "$work/good"
cp "$source_dir/tests/data/avi-mpeg4-640x360.avi" "$work/good/"
convert good-dry --dry-run "$work/good" "$work/good-out"
[ "$status" -eq 0 ] && [ ! -e "$work/good-out" ] ||
  error "--dry-run on a good file: exit code $status, or a folder made"

# --letterbox and --h263: 640x360 scales to 176x100, padded by 22 rows above
# and below.
vf='crop=iw-0-0:ih-0-0:0:0,scale=176:100,setsar=1,pad=176:144:0:22:black'
for mode in letterbox:"$mpeg4" h263:'-c:v h263 -b:v 40k -maxrate 48k -bufsize 64k -r 15 '; do
  convert "${mode%%:*}" "--${mode%%:*}" "$work/good" "$work/good-${mode%%:*}"
  [ "$status" -eq 0 ] || error "--${mode%%:*}: exit code $status, not 0"
  asked "$work/${mode%%:*}.ffmpeg" "$work/good/avi-mpeg4-640x360.avi" "$vf" \
    "$work/good-${mode%%:*}/avi-mpeg4-640x360.3gp" "${mode#*:}" ||
    error "--${mode%%:*}: ffmpeg was not asked for $vf with ${mode#*:}"
  grep -qF '(176x144, the picture 176x100 letterboxed)' "$work/${mode%%:*}.log" ||
    error "--${mode%%:*}: no line for the letterboxed picture"
done

# The reasons that need crops of their own (EXAMPLE_CROP_REASONS).
mkdir "$work/one"
cp "$source_dir/tests/data/avi-mjpeg-320x240.avi" "$work/one/"
while IFS='|' read -r crops reason; do
  # shellcheck disable=SC2086 # the crop options are separate words
  convert one $crops "$work/one" "$work/one-out" </dev/null
  [ "$status" -eq 1 ] || error "$crops: exit code $status, not 1"
  check_listed "$work/one.log" 'Not converted:' '"' "avi-mjpeg-320x240.avi|$reason"
  [ ! -e "$work/one-out/avi-mjpeg-320x240.3gp" ] || error "$crops: a file was made"
done <<EOF
$EXAMPLE_CROP_REASONS
EOF

# What only the stand-in trelvik.exe says: a file it cannot open, a read that
# fails, a run that ends without a word.
mkdir "$work/faults"
for name in bad-sector.avi unopenable.avi unknown.avi; do
  cp "$source_dir/tests/data/avi-mjpeg-320x240.avi" "$work/faults/$name"
done
WINEPATH="$(windows "$work/stand-in");$(windows "$work/bin")"
convert faults "$work/faults" "$work/faults-out"
WINEPATH=$(windows "$work/bin")
[ "$status" -eq 1 ] || error "the stand-in's faults: exit code $status, not 1"
check_listed "$work/faults.log" 'Not converted:' '"' "$STAND_IN_NOT_CONVERTED"

# The batch lines that README.txt in the .zips and the manual page give, as
# they stand there: a height only for a completed run on a file trelvik knew.
# README.txt's lines end by converting or refusing; the manual's leave the
# height, 0 for none, in %height%, which is printed after them.
sed -n '/^  trelvik "%~1"/,/^  echo %~nx1 was not converted/p' \
  "$source_dir/packaging/windows/README.txt" | sed 's/^  //; s/$/\r/' >"$work/readme.bat"
sed -n '/^trelvik "%~1"/,/^if defined unknown set height=0/p' "$source_dir/doc/trelvik.1" |
  sed 's/\\-/-/g; s/$/\r/' >"$work/manual.bat"
printf 'echo height=%%height%%\r\n' >>"$work/manual.bat"
for snippet in readme manual; do
  [ "$(wc -l <"$work/$snippet.bat")" -gt 5 ] || error "$snippet: no batch lines found"
done
for run in avi-mjpeg-320x240.avi:124 mpeg1-audio-only.mpg:0 \
  not-ps-transport-stream-352x288.mpg:0 "0 not a video.avi":0; do
  input=$(windows "$work/in/${run%:*}")
  rm -f "$work/ffmpeg.log"
  (cd "$work" && "$wine" cmd /c readme.bat "$input") >"$work/readme.log" 2>&1
  if [ "${run#*:}" = 0 ]; then
    [ ! -f "$work/ffmpeg.log" ] || error "README.txt's lines converted ${run%:*}"
    tr -d '\r' <"$work/readme.log" | grep -qxF "${run%:*} was not converted: see trelvik's last line above." ||
      error "README.txt's lines did not refuse ${run%:*}"
  else
    grep -qF "scale=176:${run#*:}\"" "$work/ffmpeg.log" 2>/dev/null ||
      error "README.txt's lines did not scale ${run%:*} to 176x${run#*:}"
  fi
  (cd "$work" && "$wine" cmd /c manual.bat "$input") >"$work/manual.log" 2>&1
  tr -d '\r' <"$work/manual.log" | grep -qx "height=${run#*:}" ||
    error "the manual's lines did not give the height ${run#*:} for ${run%:*}"
done

# Wrong use: the usage and exit code 2. Options go before the folders.
for args in "$work/in" "--bogus $work/in $work/x" "$work/in $work/x -ct8" \
  "-CT8 $work/in $work/x" "$work/in $work/x $work/y"; do
  # shellcheck disable=SC2086 # the arguments are separate words
  convert usage $args
  [ "$status" -eq 2 ] || error "'$args' gave exit code $status, not 2"
  grep -q '^usage: convert-for-phone.bat \[--letterbox\] \[--h263\] \[--dry-run\]' \
    "$work/usage.log" || error "'$args' did not print the usage"
done

if [ "$errors" -ne 0 ]; then
  echo "--- the batch file's output:"
  cat "$work/all.log"
  echo "--- the command lines ffmpeg.exe got:"
  cat "$work/all.ffmpeg"
  exit 1
fi
echo "ok: $converted videos asked of ffmpeg.exe and checked"
