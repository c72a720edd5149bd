#!/bin/sh
# Runs examples/convert-for-phone.sh with the real ffmpeg, trelvik being
# found on the PATH, and checks:
#   - every video that trelvik recognised comes out 176 wide and as tall as
#     trelvik says (ffprobe), as MPEG-4 Simple Profile at the level it
#     declares, with a measured bit rate within that level's limit;
#   - every file that cannot be converted is listed at the end with the
#     reason in words and trelvik's last line, and makes no file: a transport
#     stream, an elementary stream and an MP4 file named as AVI or MPEG, a
#     file that ends too early, crops that take the whole picture, a height of
#     0, a file without a frame size, one that cannot be opened or read (the
#     last two with a stand-in for trelvik), ffmpeg failing, two inputs that
#     would make the same output;
#   - --letterbox and --h263 give 176x144 with the picture centred;
#   - --dry-run makes nothing and exits as a real run does;
#   - a wrong option prints the usage and exits 2;
#   - the shell lines of the README and the manual page, run as they stand.
#
# Usage: example-script-test.sh TRELVIK SOURCE_DIR
set -u
trelvik=$1
source_dir=$2
script=$source_dir/examples/convert-for-phone.sh
data=$source_dir/tests/data

. "$source_dir/tests/support/shell-test.sh"
. "$source_dir/tests/shipped/example-inputs.sh"
mkdir "$work/bin" "$work/in"
ln -s "$trelvik" "$work/bin/trelvik"
PATH=$work/bin:$PATH
export PATH

# convert NAME [OPTION...] INPUT_DIR OUTPUT_DIR: runs the script, its output
# in $work/NAME.log, its exit status in $status.
convert() {
  log=$work/$1.log
  shift
  sh "$script" "$@" >"$log" 2>&1
  status=$?
}

# probe FILE ENTRIES: what ffprobe says of the video stream of FILE.
probe() {
  ffprobe -v error -select_streams v:0 -show_entries "stream=$2" -of csv=p=0 "$1" 2>&1
}

# A folder of every kind of input, with crops: '-cl$10' is 16 left.
make_example_inputs "$data" "$work/in"
crops='-ct8 -cb8 -cl$10'
# shellcheck disable=SC2086 # the crop options are separate words
convert all $crops "$work/in" "$work/out"
[ "$status" -eq 1 ] || error "exit status $status, not 1 (some files failed)"
example_conversions "$work/in" >"$work/conversions"
while IFS= read -r name; do
  output=$work/out/${name%.*}.3gp
  # shellcheck disable=SC2086
  "$trelvik" "$work/in/$name" $crops >/dev/null
  height=$?
  size=$(probe "$output" width,height)
  [ "$size" = "176,$height" ] || error "$name: $output is '$size', not 176,$height"
  grep -qxF -- "--> $output (176x$height)" "$work/all.log" ||
    error "$name: no line '--> $output (176x$height)'"
done <"$work/conversions"
check_no_stray_outputs "$work/out"
check_listed "$work/all.log" 'Not converted:' '' "$EXAMPLE_NOT_CONVERTED"
converted=$(wc -l <"$work/conversions")
grep -qx "Converted $converted of 18 files to .*" "$work/all.log" ||
  error "no 'Converted $converted of 18 files' line"
# trelvik's lines reach the log, and ffmpeg crops by trelvik's reading of the
# crop options.
grep -qx 'Cropping: Top=8 Bottom=8 Left=16 Right=0' "$work/all.log" ||
  error "trelvik's cropping line is not in the log"

# The dry run of the same: the same heights and list, the same exit status,
# no folder and no file.
# shellcheck disable=SC2086
convert dry --dry-run $crops "$work/in" "$work/dry-out"
[ "$status" -eq 1 ] || error "--dry-run: exit status $status, not 1 as the real run"
[ ! -e "$work/dry-out" ] || error "--dry-run made $work/dry-out"
while IFS= read -r name; do
  # shellcheck disable=SC2086
  "$trelvik" "$work/in/$name" $crops >/dev/null
  grep -qxF -- "would make $work/dry-out/${name%.*}.3gp (176x$?)" "$work/dry.log" ||
    error "--dry-run: no 'would make' line for $name"
done <"$work/conversions"
# ffmpeg's failure on cut-short.avi cannot be foreseen without converting.
check_listed "$work/dry.log" 'Would not convert:' '' \
  "$(printf '%s\n' "$EXAMPLE_NOT_CONVERTED" | grep -v '^cut-short')"
grep -qx "Would convert $((converted + 1)) of 18 files to .*" "$work/dry.log" ||
  error "--dry-run: no 'Would convert $((converted + 1)) of 18 files' line"
# On a folder that converts whole, both exit with 0.
mkdir "$work/good"
cp "$data/avi-mjpeg-320x240.avi" "$data/mpeg1-352x240.mpg" "$work/good/"
convert good-dry --dry-run "$work/good" "$work/good-out"
[ "$status" -eq 0 ] && [ ! -e "$work/good-out" ] ||
  error "--dry-run on good files: exit status $status, or a folder made"
convert good "$work/good" "$work/good-out"
[ "$status" -eq 0 ] || error "good files: exit status $status, not 0"

# The level and the bit rate, on a picture as busy as any: a fine pattern
# that changes all over in every frame, which the encoder left to itself
# codes at about 490 kbit/s when asked for 256 (and at about 420 when held
# only to the level's own limits). MPEG-4 Visual Simple Profile level 3
# allows 384 kbit/s (ISO/IEC 14496-2). With --letterbox the picture, 176x100,
# sits in the middle of 176x144; with --h263 the same, as H.263.
mkdir "$work/busy"
ffmpeg -nostdin -loglevel error \
  -f lavfi -i cellauto=size=320x180:rate=25:rule=18,negate \
  -f lavfi -i sine=frequency=440 -t 3 -c:v mpeg4 -q:v 2 -c:a mp2 \
  "$work/busy/busy.avi" || error "cannot make the busy picture"
for mode in plain letterbox h263; do
  case $mode in
    plain) convert busy-$mode "$work/busy" "$work/busy-$mode" ;;
    *) convert busy-$mode --$mode "$work/busy" "$work/busy-$mode" ;;
  esac
  [ "$status" -eq 0 ] || error "$mode: exit status $status, not 0"
  output=$work/busy-$mode/busy.3gp
  # ffprobe's order: codec, profile, width, height, level.
  got=$(probe "$output" codec_name,width,height,profile,level)
  case $mode in
    plain) expect='mpeg4,Simple Profile,176,100,3' ;;
    letterbox) expect='mpeg4,Simple Profile,176,144,3' ;;
    h263)
      expect='h263,176,144'
      got=$(echo "$got" | cut -d , -f 1,3,4)
      ;;
  esac
  [ "$got" = "$expect" ] || error "$mode: the video is '$got', not '$expect'"
  if [ "$mode" != h263 ]; then
    rate=$(probe "$output" bit_rate)
    [ "$rate" -gt 0 ] && [ "$rate" -le 384000 ] 2>/dev/null ||
      error "$mode: the video's bit rate is $rate, over level 3's 384000"
  fi
  if [ "$mode" != plain ]; then
    grep -qxF -- "--> $output (176x144, the picture 176x100 letterboxed)" \
      "$work/busy-$mode.log" || error "$mode: no line for the letterboxed picture"
    # The bands are black and the picture is centred: rows 0 to 21 and 122
    # to 143 are black, rows 22 and 121 are not.
    ffmpeg -nostdin -loglevel error -i "$output" -frames:v 1 -vf format=gray \
      -f rawvideo "$work/frame-$mode" || error "$mode: cannot decode a frame"
    for row in 0 21 122 143 22 121; do
      mean=$(dd if="$work/frame-$mode" bs=176 skip="$row" count=1 2>/dev/null |
        od -An -v -tu1 | awk '{ for (i = 1; i <= NF; i++) s += $i } END { print int(s / 176) }')
      case $row in
        0 | 21 | 122 | 143) [ "$mean" -le 20 ] || error "$mode: row $row is not black ($mean)" ;;
        *) [ "$mean" -gt 20 ] || error "$mode: row $row is black, the picture is not centred" ;;
      esac
    done
  fi
done

# The reasons that need crops of their own (EXAMPLE_CROP_REASONS).
mkdir "$work/one"
cp "$data/avi-mjpeg-320x240.avi" "$work/one/"
while IFS='|' read -r crops reason; do
  # shellcheck disable=SC2086 # the crop options are separate words
  convert one $crops "$work/one" "$work/one-out" </dev/null
  [ "$status" -eq 1 ] || error "$crops: exit status $status, not 1"
  check_listed "$work/one.log" 'Not converted:' '' "avi-mjpeg-320x240.avi|$reason"
  [ ! -e "$work/one-out/avi-mjpeg-320x240.3gp" ] || error "$crops: a file was made"
done <<EOF
$EXAMPLE_CROP_REASONS
EOF

# What only a stand-in can make trelvik say: a file it cannot open, a read
# that fails, and a run that ends without an answer.
mkdir "$work/stand-in" "$work/faults"
make_trelvik_stand_in "$work/stand-in"
for name in bad-sector.avi unopenable.avi unknown.avi; do
  cp "$data/avi-mjpeg-320x240.avi" "$work/faults/$name"
done
PATH=$work/stand-in:$PATH
convert faults "$work/faults" "$work/faults-out"
PATH=${PATH#"$work/stand-in:"}
[ "$status" -eq 1 ] || error "the stand-in's faults: exit status $status, not 1"
check_listed "$work/faults.log" 'Not converted:' '' "$STAND_IN_NOT_CONVERTED"
[ -z "$(ls "$work/faults-out")" ] || error "the stand-in's faults made files"

# The shell lines that the README and the manual page give, as they stand
# there (the manual's unescaped from roff, up to its ffmpeg line), with
# ffmpeg only saying what it was asked: a height only for a completed run on
# a file trelvik knew.
sed -n '/^trelvik "\$f" -ct8 -cb8 > trelvik.log; height=\$?$/,/^fi$/p' \
  "$source_dir/README.md" >"$work/readme-lines.sh"
sed -n '/^trelvik "\$f" \\-ct8 \\-cb8 > trelvik.log$/,/^  ffmpeg /p' "$source_dir/doc/trelvik.1" |
  sed 's/\\-/-/g; s/\\(aq/'"'"'/g; s/\\e/\\/g' >"$work/manual-lines.sh"
echo fi >>"$work/manual-lines.sh"
for lines in readme manual; do
  [ "$(wc -l <"$work/$lines-lines.sh")" -gt 5 ] || error "$lines: no shell lines found"
done
for run in 'avi-mjpeg-320x240.avi|scale to 176x124|ffmpeg -i * -vf crop=iw-0-0:ih-16:0:8,scale=176:124 out.3gp' \
  'mpeg1-audio-only.mpg|trelvik failed on *: Error reading the file data!|*: not converted: Error reading the file data!' \
  'not-ps-transport-stream-352x288.mpg|* is neither AVI nor an MPEG program stream|*: not converted: Calculated vertical size: 144'; do
  name=${run%%|*}
  expect=${run#*|}
  for lines in readme manual; do
    got=$(cd "$work" && f=$data/$name && export f &&
      sh -c 'ffmpeg() { echo "ffmpeg $*"; }; . ./'"$lines"'-lines.sh' 2>&1 | tail -n 1)
    # shellcheck disable=SC2254 # a pattern: the file's path varies
    case $got in
      ${expect%%|*}) ;;
      *) error "the $lines's lines on $name ended with [$got], not [${expect%%|*}]" ;;
    esac
    expect=${expect#*|}
  done
done

# Wrong use: the usage and exit status 2. Options go before the folders.
for args in "$work/in" "--bogus $work/in $work/x" "$work/in $work/x -ct8" \
  "-CT8 $work/in $work/x" "$work/in $work/x $work/y"; do
  # shellcheck disable=SC2086 # the arguments are separate words
  sh "$script" $args >"$work/usage.log" 2>&1
  status=$?
  [ "$status" -eq 2 ] || error "'$args' gave exit status $status, not 2"
  grep -q '^usage: convert-for-phone.sh \[--letterbox\] \[--h263\] \[--dry-run\]' \
    "$work/usage.log" || error "'$args' did not print the usage"
done
sh "$script" "$work/missing" "$work/out2" >/dev/null 2>&1
[ $? -eq 2 ] || error "a missing input folder did not give exit status 2"

if [ "$errors" -ne 0 ]; then
  echo "--- the script's output:"
  cat "$work/all.log"
  exit 1
fi
echo "ok: $(grep -c '^-->' "$work/all.log") videos converted and checked"
