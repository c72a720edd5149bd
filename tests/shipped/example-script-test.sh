#!/bin/sh
# Runs examples/convert-for-phone.sh with the real ffmpeg and ffprobe,
# trelvik being found on the PATH, and checks what a user sees: the outputs'
# size and shape (ffprobe, and the picture found in a decoded frame), the
# lines, the summary, the exit status and the files left in the output
# folder. One group of cases a run, named by its first argument:
#   outcomes  every kind of input with crops: each video that trelvik
#             recognised comes out 176 wide, as tall as trelvik says for
#             square pixels and in the shape of its cropped picture for the
#             others (DVD 16:9 and 4:3, NTSC, VCD, SVCD, DV, a portrait picture
#             between side bands), with its sound, the index ahead of the
#             picture, cropped where trelvik says; a video in a container
#             that trelvik does not read (MP4, transport and elementary
#             streams) sized by ffprobe, in its shape; every file that cannot be
#             converted listed with the reason and trelvik's line; --dry-run
#             without ffmpeg; --letterbox, --h263 (with AMR-NB or AAC), the
#             MPEG-4 level and bit rate; the README's and manual's lines
#   failures  nothing passed off as done: ffmpeg failing after it wrote, or
#             ending with 0 on a file it could not finish, a full disk; the
#             reasons of a stand-in trelvik; skipped inputs; an empty or
#             unreadable input folder; wrong use
#   resume    a second run skips what is up to date, and converts again what
#             changed: the source, the crops, the options, --force
#   interrupt SIGINT, SIGTERM and SIGHUP during a conversion, one at a time and
#             with --jobs: no partial file, the summary, 130, 143, 129; the
#             progress line on a terminal (percent and time left, and each
#             file under way with --jobs) and never in a log
#   folders   --recursive, DVD title sets, --jobs with whole, ordered lines
#   names     names with newlines, backslashes, quotes, a leading hyphen and
#             trelvik's own lines in them; crop options in their order
#   playback  what a viewer sees play: the picture in step with the sound
#             (a flash and a tone burst together every second, measured in
#             the decoded output against the source) and no two fields
#             blended on a moving bar, for a PAL DVD, an NTSC and a DV
#             source, interlaced, and progressive ones left alone; the
#             nearest multiple of 4 where the script computes a size;
#             --autocrop on a letterboxed film that opens on a dark scene
#
# Usage: example-script-test.sh GROUP TRELVIK SOURCE_DIR
set -u
group=$1
trelvik=$2
source_dir=$3
script=$source_dir/examples/convert-for-phone.sh
data=$source_dir/tests/data

. "$source_dir/tests/support/shell-test.sh"
. "$source_dir/tests/shipped/example-inputs.sh"
mkdir "$work/bin"
ln -s "$trelvik" "$work/bin/trelvik"
PATH=$work/bin:$PATH
export PATH
last_log=

# convert NAME [OPTION...] INPUT_DIR OUTPUT_DIR: runs the script, its
# standard output in $work/NAME.log, both outputs in $work/NAME.all, its
# exit status in $status.
convert() {
  last_log=$work/$1
  shift
  sh "$script" "$@" 2>"$last_log.err" >"$last_log.log"
  status=$?
  cat "$last_log.log" "$last_log.err" >"$last_log.all"
}

# probe FILE ENTRIES: what ffprobe says of the video stream of FILE.
probe() {
  ffprobe -v error -select_streams v:0 -show_entries "stream=$2" -of csv=p=0 "$1" 2>&1
}

# frame FILE RAW: the first frame of FILE, grey, one byte a pixel, into RAW.
frame() {
  ffmpeg -nostdin -loglevel error -y -i "$1" -frames:v 1 -vf format=gray \
    -f rawvideo "$2"
}

# picture_box RAW WIDTH: the width and height of the part of the grey frame
# RAW that is not black (the rows and columns of which more than a quarter
# of the pixels are brighter than black bands after coding), then the
# difference between the black on its left and on its right, and above and
# below it.
picture_box() {
  od -An -v -tu1 -w"$2" "$1" | awk -v w="$2" '
    { n = 0; for (i = 1; i <= NF; i++) if ($i > 50) { n++; lit[i]++ }
      if (n > w / 4) { if (top == "") top = NR; bottom = NR } }
    END { for (i = 1; i <= w; i++) if (lit[i] > NR / 4) { if (left == "") left = i; right = i }
          print right - left + 1, bottom - top + 1, (left - 1) - (w - right), (top - 1) - (NR - bottom) }'
}

# dims FILE: the width, height and pixel shape (x and y, 1 1 when unsaid)
# of the video stream of FILE.
dims() {
  ffprobe -v error -select_streams v:0 -show_entries stream=width,height,sample_aspect_ratio \
    -of default=noprint_wrappers=1 "$1" | awk -F= '
    $1 == "width" { w = $2 } $1 == "height" { h = $2 }
    $1 == "sample_aspect_ratio" { if (split($2, a, ":") == 2 && a[1] > 0 && a[2] > 0) { x = a[1]; y = a[2] } }
    END { if (!x) { x = 1; y = 1 }; print w, h, x, y }'
}

# check_shape OUTPUT SOURCE TOP BOTTOM LEFT RIGHT: the picture in OUTPUT has
# the displayed shape of SOURCE cropped, within 3 %, in square pixels, 176
# wide or 144 tall within a 176x144 frame at most, in its middle.
check_shape() {
  read -r sw sh sx sy <<EOF
$(dims "$2")
EOF
  read -r ow oh ox oy <<EOF
$(dims "$1")
EOF
  frame "$1" "$work/shape.raw" || { error "${1##*/}: cannot decode a frame"; return; }
  read -r pw ph off_x off_y <<EOF
$(picture_box "$work/shape.raw" "$ow")
EOF
  verdict=$(awk -v sw="$sw" -v sh="$sh" -v sx="$sx" -v sy="$sy" -v ow="$ow" -v oh="$oh" \
    -v ox="$ox" -v oy="$oy" -v pw="$pw" -v ph="$ph" -v t="$3" -v b="$4" -v l="$5" -v r="$6" \
    -v off_x="$off_x" -v off_y="$off_y" 'BEGIN {
      want = (sw - l - r) * sx / ((sh - t - b) * sy); got = pw / ph
      if (ow != 176 || oh > 144 || oh % 4 != 0) print "the frame is " ow "x" oh
      else if (ox != oy) print "the pixels are not square: " ox ":" oy
      else if (pw != 176 && ph != 144) print "the picture " pw "x" ph " fills neither the width nor the height"
      else if (got / want > 1.03 || want / got > 1.03)
        printf "the picture is %dx%d, shape %.3f, not %.3f\n", pw, ph, got, want
      else if (off_x > 2 || off_x < -2 || off_y > 2 || off_y < -2)
        printf "the picture sits off the middle: %d more pixels of band left than right, %d above than below\n", off_x, off_y }')
  [ -z "$verdict" ] || error "${1##*/}: $verdict"
}

# check_screen_and_log NAME OUTPUT_DIR TOTAL LINE: what the run NAME put on
# the screen is, for each input, its number and name and one result line,
# then the summary, which names the log; OUTPUT_DIR/convert-for-phone.log
# holds a run's header (date, command, tools), each command run, trelvik's
# lines (LINE among them) and the same result lines.
check_screen_and_log() {
  screen=$work/$1.log
  log=$2/convert-for-phone.log
  awk -v total="$3" '
    /^$/ { exit (n == total && !odd) ? 0 : 1 }
    { if (!odd) { if ($0 !~ "^\\[" n + 1 "/" total "\\] ") exit 1; n++ }
      else if ($0 !~ /^(--> |refused: |up to date: |would make )/) exit 1
      odd = !odd }
    END { }' "$screen" || error "$1: the screen is not one line for each file after its number: $(head -n 6 "$screen")"
  ! grep -q '^Cropping: \|^\$ \|^Opened file ' "$screen" || error "$1: trelvik's lines or commands on the screen"
  tail -n 1 "$screen" | grep -qxF "Each step of each file is in $log." ||
    error "$1: the summary does not name the log: $(tail -n 1 "$screen")"
  [ -f "$log" ] || error "$1: no log $log"
  grep -q "^== convert-for-phone.sh, [0-9-]* [0-9:]* " "$log" && grep -q '^command: .*convert-for-phone.sh ' "$log" &&
    grep -q '^trelvik: /' "$log" && grep -q '^ffmpeg: /.*, ffmpeg version ' "$log" ||
    error "$1: the log has no header with the date, the command and the tools"
  grep -qxF -- "$4" "$log" || error "$1: no line '$4' in the log"
  grep -q '^\$ trelvik ' "$log" && grep -q '^\$ ffprobe ' "$log" && grep -q '^\$ ffmpeg .* -f 3gp ' "$log" ||
    error "$1: the log does not show the commands run"
  grep -E '^(--> |refused: |up to date: |\[)' "$screen" >"$work/screen-results"
  grep -E '^(--> |refused: |up to date: |\[)' "$log" | tail -n "$(wc -l <"$work/screen-results")" |
    cmp -s - "$work/screen-results" || error "$1: the log's result lines are not the screen's"
}

# made_files DIR: what a run left in DIR, but for its log.
made_files() {
  ls -A "$1" | grep -vx 'convert-for-phone.log'
}

# check_faststart FILE: the index (moov) of FILE comes before its media data
# (mdat), as phones that play while downloading need.
check_faststart() {
  boxes=$(od -An -v -tx1 -N 4096 "$1" | awk '
    { for (i = 1; i <= NF; i++) b[n++] = $i }
    END { at = 0
      while (at + 8 <= n) {
        size = 0; for (i = 0; i < 4; i++) size = size * 256 + ("0x" b[at + i]) + 0
        type = ""; for (i = 4; i < 8; i++) type = type sprintf("%c", ("0x" b[at + i]) + 0)
        printf "%s ", type
        if (size < 8) break
        at += size } }')
  case $boxes in
    *moov*mdat* | *moov*) ;;
    *) error "${1##*/}: moov does not come before mdat (boxes: $boxes)" ;;
  esac
}

source_crops() {  # source_crops CROP_OPTIONS...: trelvik's T B L R for them
  "$trelvik" "$data/avi-mjpeg-320x240.avi" "$@" | tr -d '\r' |
    sed -n 's/^Cropping: Top=\([0-9]*\) Bottom=\([0-9]*\) Left=\([0-9]*\) Right=\([0-9]*\)$/\1 \2 \3 \4/p'
}

# mad A B: the mean absolute difference of two grey frames of equal size.
mad() {
  od -An -v -tu1 -w1 "$1" >"$work/mad.a"
  od -An -v -tu1 -w1 "$2" >"$work/mad.b"
  paste "$work/mad.a" "$work/mad.b" | awk '{ d = $1 - $2; s += d < 0 ? -d : d } END { printf "%d", s / NR }'
}

# A stand-in ffmpeg in $work/fake, which answers -version as the real one
# and -encoders as the real one would with or without the AMR-NB encoder,
# and otherwise does what FAKE_FFMPEG says: "record" runs the real ffmpeg after writing its
# arguments to $work/fake.args, with AMR-NB's codec name made AAC (Debian's
# ffmpeg has no AMR-NB encoder); "fail-after-writing" writes half a file and
# fails; "unfinished" writes half a file and ends with 0, as ffmpeg does when
# the disk is full as it writes the index; "mark" records that it ran;
# "slow" runs the real ffmpeg reading its input no faster than it plays;
# "overlap" notes how many of its kind run at once before it runs it.
# with_fake MODE COMMAND...: runs COMMAND with the stand-in first on the PATH.
with_fake() {
  FAKE_FFMPEG=$1
  export FAKE_FFMPEG
  shift
  with_path "$work/fake" "$@"
}
with_path() {  # with_path DIR COMMAND...: runs COMMAND with DIR first on the PATH
  saved_path=$PATH
  PATH=$1:$PATH
  shift
  "$@"
  PATH=$saved_path
}
make_fake_ffmpeg() {
  mkdir -p "$work/fake"
  real_ffmpeg=$(command -v ffmpeg)
  cat >"$work/fake/ffmpeg" <<EOF
#!/bin/sh
[ "\$1" = -version ] && exec "$real_ffmpeg" "\$@"
if [ "\$2" = -encoders ]; then
  "$real_ffmpeg" "\$@"
  [ "\$FAKE_FFMPEG" = record ] && echo ' A..... libopencore_amrnb    OpenCORE AMR-NB (codec amr_nb)'
  exit 0
fi
for last; do :; done
output=\${last#file:}
case \$FAKE_FFMPEG in
  mark) : >"$work/fake.ran"; exit 1 ;;
  slow) exec "$real_ffmpeg" -re "\$@" ;;
  overlap)
    : >"$work/running.\$\$"
    ls "$work" | grep -c '^running\.' >>"$work/overlap"
    sleep 1
    rm -f "$work/running.\$\$"
    exec "$real_ffmpeg" "\$@"
    ;;
  fail-after-writing) head -c 3000 "$data/avi-mjpeg-320x240.avi" >"\$output"; exit 1 ;;
  unfinished) head -c 3000 "$data/avi-mjpeg-320x240.avi" >"\$output"; exit 0 ;;
esac
printf '%s\n' "\$*" >>"$work/fake.args"
for arg; do
  case \$arg in libopencore_amrnb) arg=aac ;; esac
  set -- "\$@" "\$arg"
  shift
done
exec "$real_ffmpeg" "\$@"
EOF
  chmod +x "$work/fake/ffmpeg"
}

outcomes() {
  # A folder of every kind of input, with crops: '-cl$10' is 16 left.
  mkdir "$work/in"
  make_example_inputs "$data" "$work/in"
  crops='-ct8 -cb8 -cl$10'
  # shellcheck disable=SC2086 # the crop options are separate words
  convert all $crops "$work/in" "$work/out"
  [ "$status" -eq 1 ] || error "exit status $status, not 1 (some files failed)"
  example_conversions "$work/in" >"$work/conversions"
  total=$(example_input_count "$data")
  while IFS= read -r name; do
    output=$work/out/${name%.*}.3gp
    # shellcheck disable=SC2086
    "$trelvik" "$work/in/$name" $crops >/dev/null
    height=$?
    sar=$(probe "$work/in/$name" sample_aspect_ratio)
    size=$(probe "$output" width,height)
    # trelvik answers for square pixels; a picture narrower than 176:144
    # fills the height; a file that trelvik does not read, ffprobe sizes.
    case $sar,$name in
      *,not-*)
        grep -qxF "trelvik does not read this container (File format is not recognized! Parsing as AVI...): ffprobe sized it, $(probe "$work/in/$name" width,height | tr , x)." \
          "$work/out/convert-for-phone.log" || error "$name: no line in the log saying that ffprobe sized it"
        grep -qx -- "--> ${name%.*}.3gp  176x[0-9]*, .* picture (trelvik does not read this container: ffprobe sized it)" \
          "$work/all.log" || error "$name: its line does not say that ffprobe sized it"
        ;;
      1:1,portrait*) [ "$size" = "176,144" ] || error "$name: $output is '$size', not 176,144" ;;
      1:1,* | N/A,* | 0:1,*)
        [ "$size" = "176,$height" ] || error "$name: $output is '$size', not 176,$height"
        grep -qx -- "--> ${name%.*}.3gp  176x$height, [0-9.:]* picture" "$work/all.log" ||
          error "$name: no line '--> ${name%.*}.3gp  176x$height, ... picture'"
        ;;
    esac
    check_shape "$output" "$work/in/$name" 8 8 16 0
    check_faststart "$output"
    # The sound goes along, where there is some.
    if [ -n "$(ffprobe -v error -select_streams a -show_entries stream=index -of csv=p=0 "$work/in/$name")" ]; then
      sound=$(ffprobe -v error -select_streams a -show_entries stream=codec_name,channels \
        -of csv=p=0 "$output")
      [ "$sound" = aac,1 ] || error "$name: the sound is '$sound', not mono AAC"
    fi
  done <"$work/conversions"
  for name in dvd-16x9-720x576.vob dv-720x576.avi not-avi-mp4-640x360.avi \
    not-ps-elementary-stream-352x288.mpg not-ps-transport-stream-352x288.mpg; do
    grep -qxF "$name" "$work/conversions" || error "$name was not converted"
  done
  grep -qxF -- "--> portrait-352x576.3gp  176x144, 0.60:1 picture 88x144 between black bands at its sides" \
    "$work/all.log" || error "no line for the portrait picture between side bands"
  grep -qxF -- "--> dvd-16x9-720x576.3gp  176x100, 16:9 picture" "$work/all.log" ||
    error "no line for the 16:9 DVD, in its shape"
  grep -qxF "The pixels are not square but wider than tall (64:45), so the picture is 176x100; trelvik's 176x140 is for square pixels." \
    "$work/out/convert-for-phone.log" || error "no line in the log for the 16:9 DVD's pixel shape"
  check_no_stray_outputs "$work/out"
  check_listed "$work/all.log" 'Not converted:' '' "$EXAMPLE_NOT_CONVERTED"
  converted=$(wc -l <"$work/conversions")
  grep -qx "Converted $converted of $total files to .*" "$work/all.log" ||
    error "no 'Converted $converted of $total files' line"
  check_screen_and_log all "$work/out" "$total" 'Cropping: Top=8 Bottom=8 Left=16 Right=0'

  # ffmpeg crops where trelvik says: a picture with detail everywhere, cut
  # unevenly, compared with the same crop made directly and with its offsets
  # swapped.
  mkdir "$work/detail"
  ffmpeg -nostdin -loglevel error -f lavfi -i testsrc=size=320x240:rate=25 -frames:v 1 \
    -c:v rawvideo -pix_fmt yuv420p "$work/detail/detail.avi" || error "cannot make the detailed picture"
  set -- -ct40 -cb8 '-cl$10' -cr4
  convert detail "$@" "$work/detail" "$work/detail-out"
  read -r top bottom left right <<EOF
$(source_crops "$@")
EOF
  size=$(probe "$work/detail-out/detail.3gp" width,height)
  frame "$work/detail-out/detail.3gp" "$work/detail.raw"
  for way in right:$left:$top swapped:$top:$left; do
    ffmpeg -nostdin -loglevel error -y -i "$work/detail/detail.avi" -frames:v 1 \
      -vf "crop=iw-$left-$right:ih-$top-$bottom:$(echo "$way" | cut -d: -f2-),scale=${size%,*}:${size#*,},format=gray" \
      -f rawvideo "$work/${way%%:*}.raw"
  done
  right_mad=$(mad "$work/detail.raw" "$work/right.raw")
  swapped_mad=$(mad "$work/detail.raw" "$work/swapped.raw")
  [ "$((right_mad * 2))" -lt "$swapped_mad" ] ||
    error "the crop is not where trelvik says: off by $right_mad from it, $swapped_mad with the offsets swapped"

  # The dry run of the same: the same heights and list, the same exit status,
  # no folder, no file, and no ffmpeg needed.
  make_fake_ffmpeg
  # shellcheck disable=SC2086
  with_fake mark convert dry --dry-run $crops "$work/in" "$work/dry-out"
  [ "$status" -eq 1 ] || error "--dry-run: exit status $status, not 1 as the real run"
  [ ! -e "$work/dry-out" ] || error "--dry-run made $work/dry-out"
  [ ! -e "$work/fake.ran" ] || error "--dry-run ran ffmpeg"
  while IFS= read -r name; do
    output=$work/out/${name%.*}.3gp
    size=$(probe "$output" width,height)
    grep -qF -- "would make ${name%.*}.3gp  " "$work/dry.log" ||
      error "--dry-run: no 'would make' line for $name"
    case $size in
      176,144) ;;
      *) grep -qx -- "would make ${name%.*}.3gp  176x${size#*,}, .* picture.*" "$work/dry.log" ||
        error "--dry-run: $name would not be made as $size" ;;
    esac
  done <"$work/conversions"
  check_listed "$work/dry.log" 'Would not convert:' '' "$EXAMPLE_NOT_CONVERTED"
  grep -qx "Would convert $converted of $total files to .*" "$work/dry.log" ||
    error "--dry-run: no 'Would convert $converted of $total files' line"
  # On a folder that converts whole, both exit with 0.
  mkdir "$work/good"
  cp "$data/avi-mjpeg-320x240.avi" "$data/mpeg1-352x240.mpg" "$work/good/"
  convert good-dry --dry-run "$work/good" "$work/good-out"
  [ "$status" -eq 0 ] && [ ! -e "$work/good-out" ] ||
    error "--dry-run on good files: exit status $status, or a folder made"
  convert good "$work/good" "$work/good-out"
  [ "$status" -eq 0 ] || error "good files: exit status $status, not 0"
  # --verbose shows the log's lines on the screen too; each run appends its
  # part to the log.
  convert good-verbose --verbose "$work/good" "$work/good-out"
  grep -qx 'Cropping: Top=0 Bottom=0 Left=0 Right=0' "$work/good-verbose.log" &&
    grep -q '^\$ trelvik ' "$work/good-verbose.log" ||
    error "--verbose: trelvik's lines and the commands are not on the screen"
  [ "$(grep -c '^== convert-for-phone.sh, ' "$work/good-out/convert-for-phone.log")" -eq 2 ] &&
    [ "$(grep -c '^up to date: ' "$work/good-out/convert-for-phone.log")" -eq 2 ] ||
    error "the second run was not appended to the log"

  # The level and the bit rate, on a picture as busy as any: a fine pattern
  # that changes all over in every frame, which the encoder left to itself
  # codes at about 490 kbit/s when asked for 256 (and at about 420 when held
  # only to the level's own limits). MPEG-4 Visual Simple Profile level 3
  # allows 384 kbit/s (ISO/IEC 14496-2). With --letterbox the picture, 176x100,
  # sits in the middle of 176x144; with --h263 the same, as H.263 with AMR-NB
  # sound where ffmpeg can make it, else AAC.
  mkdir "$work/busy"
  ffmpeg -nostdin -loglevel error \
    -f lavfi -i cellauto=size=320x180:rate=25:rule=18,negate \
    -f lavfi -i sine=frequency=440 -t 3 -c:v mpeg4 -q:v 2 -c:a mp2 \
    "$work/busy/busy.avi" || error "cannot make the busy picture"
  for mode in plain letterbox h263 h263-amr; do
    case $mode in
      plain) convert busy-$mode "$work/busy" "$work/busy-$mode" ;;
      h263-amr)
        rm -f "$work/fake.args"
        with_fake record convert busy-$mode --h263 "$work/busy" "$work/busy-$mode"
        ;;
      *) convert busy-$mode --$mode "$work/busy" "$work/busy-$mode" ;;
    esac
    [ "$status" -eq 0 ] || error "$mode: exit status $status, not 0"
    output=$work/busy-$mode/busy.3gp
    check_faststart "$output"
    # ffprobe's order: codec, profile, width, height, level.
    got=$(probe "$output" codec_name,width,height,profile,level)
    case $mode in
      plain) expect='mpeg4,Simple Profile,176,100,3' ;;
      letterbox) expect='mpeg4,Simple Profile,176,144,3' ;;
      h263*)
        expect='h263,176,144'
        got=$(echo "$got" | cut -d , -f 1,3,4)
        ;;
    esac
    [ "$got" = "$expect" ] || error "$mode: the video is '$got', not '$expect'"
    sound=$(ffprobe -v error -select_streams a -show_entries stream=codec_name,channels \
      -of csv=p=0 "$output")
    [ "$sound" = aac,1 ] || error "$mode: the sound is '$sound', not mono AAC"
    case $mode in
      h263)
        grep -qxF 'This ffmpeg has no AMR-NB encoder (libopencore_amrnb): the sound will be AAC.' \
          "$work/busy-$mode.log" || error "h263: no line saying that the sound is AAC"
        ;;
      h263-amr)
        grep -qF -- '-c:a libopencore_amrnb -b:a 12.2k -ar 8000 -ac 1' "$work/fake.args" ||
          error "h263: AMR-NB was not asked for where ffmpeg has it"
        ! grep -q 'AMR-NB' "$work/busy-$mode.log" || error "h263: a line about AMR-NB though ffmpeg has it"
        ;;
      *)
        rate=$(probe "$output" bit_rate)
        [ "$rate" -gt 0 ] && [ "$rate" -le 384000 ] 2>/dev/null ||
          error "$mode: the video's bit rate is $rate, over level 3's 384000"
        ;;
    esac
    if [ "$mode" != plain ]; then
      grep -qxF -- "--> busy.3gp  176x144, 16:9 picture 176x100 letterboxed" \
        "$work/busy-$mode.log" || error "$mode: no line for the letterboxed picture"
      # The bands are black and the picture is centred: rows 0 to 21 and 122
      # to 143 are black, rows 22 and 121 are not.
      frame "$output" "$work/frame-$mode" || error "$mode: cannot decode a frame"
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

  # The shell lines that the README and the manual page give, as they stand
  # there (the manual's unescaped from roff, up to its ffmpeg line), with
  # ffmpeg only saying what it was asked: a height only for a completed run
  # on a file trelvik knew.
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
}

failures() {
  # ffmpeg that fails after writing, and ffmpeg that ends with 0 on a file
  # it could not finish: no NAME.3gp and no partial file is left.
  make_fake_ffmpeg
  mkdir "$work/one"
  cp "$data/avi-mjpeg-320x240.avi" "$work/one/"
  for fault in fail-after-writing:'ffmpeg failed (exit code 1)' \
    unfinished:'ffmpeg did not finish the file (ffprobe: *)'; do
    with_fake "${fault%%:*}" convert fault "$work/one" "$work/fault-out"
    [ "$status" -eq 1 ] || error "${fault%%:*}: exit status $status, not 1"
    check_listed "$work/fault.log" 'Not converted:' '' "avi-mjpeg-320x240.avi|${fault#*:}"
    [ -z "$(made_files "$work/fault-out")" ] || error "${fault%%:*}: files left: $(made_files "$work/fault-out")"
    grep -q '^-->' "$work/fault.log" && error "${fault%%:*}: a file was said to be made"
  done

  # A disk that fills up during the conversion, where one can be had.
  if [ "$(id -u)" -eq 0 ] && mkdir "$work/full" &&
    mount -t tmpfs -o size=24k tmpfs "$work/full" 2>/dev/null; then
    mkdir "$work/big"
    ffmpeg -nostdin -loglevel error -f lavfi -i testsrc=size=320x240:rate=25 -t 4 \
      -c:v mpeg4 -q:v 2 "$work/big/big.avi"
    convert full "$work/big" "$work/full/out"
    [ "$status" -eq 1 ] || error "a full disk: exit status $status, not 1"
    [ -z "$(made_files "$work/full/out")" ] || error "a full disk: files left: $(made_files "$work/full/out")"
    grep -q '^  big.avi: ffmpeg' "$work/full.log" || error "a full disk: big.avi not listed"
    umount "$work/full"
  else
    echo "(no tmpfs could be mounted: the full disk is tried with a stand-in only)"
  fi

  # The reasons that need crops of their own.
  check_crop_reasons ''

  # What only a stand-in can make trelvik say: a file it cannot open, a read
  # that fails, and a run that ends without an answer.
  mkdir "$work/stand-in" "$work/faults"
  make_trelvik_stand_in "$work/stand-in"
  for name in bad-sector.avi unopenable.avi unknown.avi; do
    cp "$data/avi-mjpeg-320x240.avi" "$work/faults/$name"
  done
  with_path "$work/stand-in" convert faults "$work/faults" "$work/faults-out"
  [ "$status" -eq 1 ] || error "the stand-in's faults: exit status $status, not 1"
  check_listed "$work/faults.log" 'Not converted:' '' "$STAND_IN_NOT_CONVERTED"
  [ -z "$(made_files "$work/faults-out")" ] || error "the stand-in's faults made files"

  # Inputs that are not files are listed, not passed over.
  mkdir "$work/odd" "$work/odd/folder.avi"
  cp "$data/avi-mjpeg-320x240.avi" "$work/odd/"
  ln -s "$work/nowhere" "$work/odd/dangling.mpg"
  mkfifo "$work/odd/fifo.vob"
  convert odd "$work/odd" "$work/odd-out"
  [ "$status" -eq 1 ] || error "odd inputs: exit status $status, not 1"
  check_listed "$work/odd.log" 'Not converted:' '' 'dangling.mpg|a link to nothing
fifo.vob|a FIFO, not a file
folder.avi|a folder, not a file'
  grep -qx "Converted 1 of 4 files to $work/odd-out." "$work/odd.log" ||
    error "odd inputs: no 'Converted 1 of 4 files' line"

  # A folder without videos is no failure; one that cannot be read is.
  mkdir "$work/empty"
  convert empty "$work/empty" "$work/empty-out"
  [ "$status" -eq 0 ] || error "an empty folder: exit status $status, not 0"
  grep -qx "No AVI or MPEG files in $work/empty." "$work/empty.log" ||
    error "an empty folder: no 'No AVI or MPEG files' line"
  # Videos only in a subfolder (a DVD's VIDEO_TS one level down): the hint.
  mkdir -p "$work/disc/VIDEO_TS"
  cp "$data/dvd-16x9-720x576.vob" "$work/disc/VIDEO_TS/VTS_01_1.VOB"
  convert disc "$work/disc" "$work/disc-out"
  grep -qx "No AVI or MPEG files in $work/disc, but its subfolders hold some: use --recursive." \
    "$work/disc.log" || error "videos in a subfolder: no hint of --recursive: $(tail -n 1 "$work/disc.log")"
  # One file is one file.
  mkdir "$work/single"
  cp "$data/avi-mjpeg-320x240.avi" "$work/single/"
  convert single "$work/single" "$work/single-out"
  grep -qx "Converted 1 of 1 file to $work/single-out." "$work/single.log" ||
    error "one file: $(grep '^Converted' "$work/single.log")"
  mkdir "$work/locked"
  cp "$data/avi-mjpeg-320x240.avi" "$work/locked/"
  chmod 0 "$work/locked"
  if [ "$(id -u)" -ne 0 ]; then
    convert locked "$work/locked" "$work/locked-out"
  elif command -v setpriv >/dev/null 2>&1; then
    # As nobody, from a copy in the scratch folder: the source tree may lie
    # in a folder that only root can reach. The folder is checked before
    # the tools, so the script stops before it looks for trelvik.
    cp "$script" "$work/convert-for-phone.sh"
    chmod a+rx "$work" "$work/convert-for-phone.sh"
    last_log=$work/locked
    setpriv --reuid=65534 --regid=65534 --clear-groups \
      sh "$work/convert-for-phone.sh" "$work/locked" /tmp/locked-out \
      >"$last_log.log" 2>"$last_log.err"
    status=$?
    cat "$last_log.log" "$last_log.err" >"$last_log.all"
  else
    status=2
    echo "cannot read the folder $work/locked" >"$work/locked.all"
  fi
  [ "$status" -eq 2 ] || error "an unreadable folder: exit status $status, not 2"
  grep -q "cannot read the folder $work/locked" "$work/locked.all" ||
    error "an unreadable folder is not said so: $(cat "$work/locked.all")"
  chmod 755 "$work/locked"

  # Wrong use: the usage and exit status 2. Options go before the folders.
  for args in "$work/in" "--bogus $work/in $work/x" "$work/in $work/x -ct8" \
    "-CT8 $work/in $work/x" "$work/in $work/x $work/y" "--jobs 0 $work/in $work/x" \
    "--jobs x $work/in $work/x" "--jobs"; do
    # shellcheck disable=SC2086 # the arguments are separate words
    sh "$script" $args >"$work/usage.log" 2>&1
    status=$?
    [ "$status" -eq 2 ] || error "'$args' gave exit status $status, not 2"
    grep -q '^usage: convert-for-phone.sh \[--letterbox\] \[--h263\] \[--dry-run\]' \
      "$work/usage.log" || error "'$args' did not print the usage"
  done
  sh "$script" "$work/missing" "$work/out2" >/dev/null 2>&1
  [ $? -eq 2 ] || error "a missing input folder did not give exit status 2"
}

# mtime FILE: the modification time, in seconds.
mtime() { stat -c %Y "$1"; }

resume() {
  mkdir "$work/in"
  cp "$data/avi-mjpeg-320x240.avi" "$data/dvd-16x9-720x576.vob" "$data/mpeg1-352x288.mpg" "$work/in/"
  convert first -ct8 "$work/in" "$work/out"
  [ "$status" -eq 0 ] || error "the first run: exit status $status"
  # The outputs' own times do not count.
  touch -d '2002-01-01' "$work/out"/*
  for f in "$work/out"/*; do cp -p "$f" "$f.first"; done
  convert again -ct8 "$work/in" "$work/out"
  [ "$status" -eq 0 ] || error "the same run again: exit status $status, not 0"
  [ "$(grep -c '^up to date: ' "$work/again.log")" -eq 3 ] || error "not every file was up to date"
  grep -q '^-->' "$work/again.log" && error "an up-to-date file was converted again"
  grep -qx "Converted 0 of 3 files to $work/out." "$work/again.log" &&
    grep -qx 'Up to date already: 3 of 3 files.' "$work/again.log" ||
    error "the summary does not count the files up to date"
  for f in "$work/out"/*.3gp; do
    cmp -s "$f" "$f.first" && [ "$(mtime "$f")" = "$(mtime "$f.first")" ] ||
      error "${f##*/} was touched though up to date"
  done
  # What changed is made again, and only that.
  touch "$work/in/mpeg1-352x288.mpg"
  convert source -ct8 "$work/in" "$work/out"
  [ "$(grep -c '^-->' "$work/source.log")" -eq 1 ] &&
    grep -qF -- "--> mpeg1-352x288.3gp  " "$work/source.log" ||
    error "a newer source: not exactly its file converted again"
  for change in crops: letterbox:--letterbox force:'--letterbox --force'; do
    touch -d '2002-01-01' "$work/out"/*.3gp
    convert "${change%%:*}" -ct16 ${change#*:} "$work/in" "$work/out"
    [ "$(grep -c '^-->' "$work/${change%%:*}.log")" -eq 3 ] ||
      error "${change%%:*}: not every file was converted again"
  done
  # A dry run reads the records too.
  convert dry --dry-run -ct16 --letterbox "$work/in" "$work/out"
  [ "$(grep -c '^up to date: ' "$work/dry.log")" -eq 3 ] || error "--dry-run: not every file up to date"
  # A source replaced by another video of the same frame size with an older
  # time (a restore from a backup): made again, and only it.
  cp "$data/vcd-352x288.mpg" "$work/in/mpeg1-352x288.mpg"
  touch -d '2000-01-01' "$work/in/mpeg1-352x288.mpg"
  convert replaced -ct16 --letterbox "$work/in" "$work/out"
  [ "$(grep -c '^-->' "$work/replaced.log")" -eq 1 ] &&
    grep -q -- '^--> mpeg1-352x288.3gp  ' "$work/replaced.log" ||
    error "a replaced source was not made again, or not only it: $(grep -- '^-->' "$work/replaced.log")"
  # An output of three seconds cut to a third, which keeps its index and
  # record at the front: made again.
  mkdir "$work/long"
  ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=320x240:rate=25 -t 3 \
    -c:v mpeg4 -q:v 4 "$work/long/long.avi" || error "cannot make the long clip"
  convert long "$work/long" "$work/long-out"
  cut=$work/long-out/long.3gp
  head -c "$(($(wc -c <"$cut") / 3))" "$cut" >"$work/cut" && cat "$work/cut" >"$cut"
  [ "$(ffprobe -v error -show_entries stream_tags=handler_name -of csv=p=0 "$cut" | wc -l)" -ge 1 ] ||
    error "the cut output lost its record: the case shows nothing"
  convert cut "$work/long" "$work/long-out"
  grep -q -- '^--> long.3gp  ' "$work/cut.log" || error "an output cut short was not made again"
}

# await_second OUT: waits, 30 s at most, until the second file's conversion
# into OUT is under way, and half a second more; fails if it never starts.
await_second() {
  tries=0
  while [ ! -e "$1/$(lock_of b-second.3gp)/part.3gp" ] && [ "$tries" -lt 300 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  [ -e "$1/$(lock_of b-second.3gp)/part.3gp" ] || return 1
  sleep 0.5
}

# lock_of NAME: the name of the lock that the script takes to make NAME,
# in which ffmpeg writes.
lock_of() {
  printf '.convert-for-phone-%s' "$(printf '%s' "$1" | cksum | awk '{ print $1 "-" $2 }')"
}

interrupt() {
  # A first file that converts at once and a second that takes seconds,
  # ffmpeg reading it no faster than it plays.
  mkdir "$work/in"
  cp "$data/avi-mjpeg-320x240.avi" "$work/in/a-first.avi"
  ffmpeg -nostdin -loglevel error -f lavfi -i testsrc=size=320x240:rate=25 -t 30 \
    -c:v mpeg4 -q:v 2 "$work/in/b-second.avi" || error "cannot make the long video"
  cp "$data/mpeg1-352x288.mpg" "$work/in/c-third.mpg"
  make_fake_ffmpeg
  FAKE_FFMPEG=slow
  export FAKE_FFMPEG
  PATH=$work/fake:$PATH
  for way in INT:130:1 TERM:143:1 HUP:129:1 INT:130:2; do
    signal=${way%%:*} code=${way#*:} jobs=${code#*:} code=${code%:*}
    out=$work/out-$signal-$jobs
    # A background job ignores SIGINT unless given it back.
    env --default-signal=INT sh "$script" --jobs "$jobs" "$work/in" "$out" >"$work/stop.log" 2>&1 &
    pid=$!
    await_second "$out" || error "$signal: the second file's conversion never started"
    kill -"$signal" "$pid"
    wait "$pid"
    status=$?
    [ "$status" -eq "$code" ] || error "$signal with --jobs $jobs: exit status $status, not $code"
    files=$(made_files "$out" | tr '\n' ' ')
    case $jobs in
      1) [ "$files" = "a-first.3gp " ] || error "$signal: left in the output folder: $files" ;;
      *) case $files in *b-second* | *convert-for-phone-*) error "$signal with --jobs: left: $files" ;; esac ;;
    esac
    grep -qx '  b-second.avi: interrupted, nothing made' "$work/stop.log" ||
      error "$signal with --jobs $jobs: the summary does not list the interrupted file"
    grep -q '^Interrupted: [0-9]* of 3 files not tried\.$' "$work/stop.log" &&
      grep -q '^Interrupted: [0-9]* of 3 files not tried\.$' "$out/convert-for-phone.log" ||
      error "$signal with --jobs $jobs: no line on the files not tried, on the screen and in the log"
    sleep 0.5
    # Through /proc, as pgrep is not on every Debian; [.] keeps the pattern
    # from matching grep's own command line.
    grep -qasE -- "$out/[.]" /proc/[0-9]*/cmdline &&
      error "$signal with --jobs $jobs: a process is left running"
  done

  # Ctrl-C typed on a terminal reaches ffmpeg too, which then says what it
  # could not finish: none of that reaches the screen.
  out=$work/out-group
  setsid env --default-signal=INT sh "$script" "$work/in" "$out" >"$work/group.log" 2>&1 &
  pid=$!
  await_second "$out" || error "Ctrl-C to the process group: the second file's conversion never started"
  pgid=$(awk '{ print $5 }' "/proc/$pid/stat")
  kill -INT "-$pgid"
  wait "$pid"
  status=$?
  [ "$status" -eq 130 ] || error "Ctrl-C to the process group: exit status $status, not 130"
  grep -E 'trailer|Immediate exit|Error closing|Exiting normally|received signal' "$work/group.log" &&
    error "ffmpeg's messages on the screen after Ctrl-C"

  # On a terminal, a progress line; in a log, none.
  command -v script >/dev/null || { error "script (Debian: bsdutils) is missing"; return; }
  ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25 -t 3 \
    -c:v mpeg4 -q:v 2 "$work/in/b-second.avi"
  script -qec "sh '$script' '$work/in' '$work/tty-out'" /dev/null >"$work/tty.log" 2>&1
  grep -q '% converted, [0-9]*:[0-9][0-9] left for this file, [0-9]*:[0-9][0-9] in all' "$work/tty.log" ||
    error "no progress line with the time left on a terminal: $(tr '\r' '\n' <"$work/tty.log" | grep '%' | head -n 3)"
  # With --jobs, each file under way on one line.
  script -qec "sh '$script' --force --jobs 2 '$work/in' '$work/tty-out'" /dev/null >"$work/tty-jobs.log" 2>&1
  grep -q '\[2/3\] [0-9]*%' "$work/tty-jobs.log" || error "no progress line with --jobs on a terminal"
  tr '\r' '\n' <"$work/tty-jobs.log" | grep -qx -- "--> b-second.3gp  176x132, 4:3 picture" ||
    error "with --jobs on a terminal, a file's line is not whole"
  convert logged --force "$work/in" "$work/tty-out"
  grep -q '% converted' "$work/logged.all" && error "a progress line in a log"
}

folders() {
  # A library: videos in subfolders, a DVD copied with its VIDEO_TS folder
  # (two VOBs of title set 1, one of title set 2, and the menus).
  mkdir -p "$work/lib/films/Old DVD/VIDEO_TS" "$work/lib/camcorder/2004" "$work/lib/empty"
  dvd="$work/lib/films/Old DVD/VIDEO_TS"
  cp "$data/dvd-16x9-720x576.vob" "$dvd/VTS_01_1.VOB"
  cp "$data/dvd-16x9-720x576.vob" "$dvd/VTS_01_2.VOB"
  cp "$data/dvd-4x3-720x576.vob" "$dvd/VTS_02_1.VOB"
  cp "$data/mpeg2-720x576.mpg" "$dvd/VIDEO_TS.VOB"
  cp "$data/mpeg2-720x576.mpg" "$dvd/VTS_01_0.VOB"
  cp "$data/dv-720x576.avi" "$work/lib/camcorder/2004/tape 1.avi"
  cp "$data/avi-mjpeg-320x240.avi" "$work/lib/top.avi"
  convert tree --recursive "$work/lib" "$work/out"
  [ "$status" -eq 0 ] || error "--recursive: exit status $status, not 0"
  (cd "$work/out" && find . -type f ! -name convert-for-phone.log | sort) >"$work/made"
  printf '%s\n' "./camcorder/2004/tape 1.3gp" "./films/Old DVD/VIDEO_TS/TITLE_01.3gp" \
    "./films/Old DVD/VIDEO_TS/TITLE_02.3gp" ./top.3gp >"$work/expected"
  cmp -s "$work/made" "$work/expected" ||
    error "--recursive made [$(tr '\n' ' ' <"$work/made")], not [$(tr '\n' ' ' <"$work/expected")]"
  grep -qx "Converted 4 of 4 files and titles to $work/out." "$work/tree.log" ||
    error "--recursive: the summary: $(grep '^Converted' "$work/tree.log")"
  check_shape "$work/out/films/Old DVD/VIDEO_TS/TITLE_01.3gp" "$data/dvd-16x9-720x576.vob" 0 0 0 0
  check_shape "$work/out/films/Old DVD/VIDEO_TS/TITLE_02.3gp" "$data/dvd-4x3-720x576.vob" 0 0 0 0
  # A title set is its VOBs joined: twice the one VOB's length.
  one=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$data/dvd-16x9-720x576.vob")
  title=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/out/films/Old DVD/VIDEO_TS/TITLE_01.3gp")
  awk -v one="$one" -v title="$title" 'BEGIN { exit !(title > one * 1.5) }' ||
    error "title set 1 lasts $title s, not about twice $one s"
  # The VIDEO_TS folder given itself, without --recursive.
  convert dvd "$dvd" "$work/dvd-out"
  [ "$status" -eq 0 ] && [ -f "$work/dvd-out/TITLE_01.3gp" ] && [ -f "$work/dvd-out/TITLE_02.3gp" ] &&
    [ "$(made_files "$work/dvd-out" | wc -l)" -eq 2 ] || error "a VIDEO_TS folder given itself: $(made_files "$work/dvd-out")"
  grep -qx "Converted 2 of 2 titles to $work/dvd-out." "$work/dvd.log" ||
    error "a VIDEO_TS folder: the titles are not counted as titles: $(grep '^Converted' "$work/dvd.log")"
  # Without --recursive the subfolders are left alone.
  convert flat "$work/lib" "$work/flat-out"
  [ "$(made_files "$work/flat-out")" = top.3gp ] || error "without --recursive: $(made_files "$work/flat-out")"

  # --jobs: the same files, as many at once as asked and no more, each one's
  # lines together and in order.
  mkdir "$work/many"
  for n in 1 2 3 4 5 6; do cp "$data/avi-mjpeg-320x240.avi" "$work/many/clip $n.avi"; done
  cp "$data/mpeg1-audio-only.mpg" "$work/many/clip 7.mpg"
  make_fake_ffmpeg
  with_fake overlap convert jobs --jobs 3 -ct8 "$work/many" "$work/jobs-out"
  most=$(sort -n "$work/overlap" | tail -n 1)
  [ "$most" = 3 ] || error "--jobs 3 ran at most $most conversions at once"
  [ "$status" -eq 1 ] || error "--jobs: exit status $status, not 1"
  [ "$(made_files "$work/jobs-out" | wc -l)" -eq 6 ] || error "--jobs made $(made_files "$work/jobs-out" | wc -l) files, not 6"
  awk '/^\[[0-9]\/7\]/ { n++; if ($0 !~ "^\\[" n "/7\\] clip " n "\\.") bad = 1; inside = n }
       /^-->/ { if ($0 !~ "clip " inside "\\.3gp") bad = 1; done++ }
       END { exit bad || n != 7 || done != 6 }' "$work/jobs.log" ||
    error "--jobs: the lines are not whole and in order"
  awk '/^\[[0-9]\/7\]/ { n++; inside = n }
       /^\$ trelvik / { if ($0 !~ "clip " inside "\\.") bad = 1; runs++ }
       END { exit bad || n != 7 || runs != 7 }' "$work/jobs-out/convert-for-phone.log" ||
    error "--jobs: the log's parts are not whole and in order"
  check_listed "$work/jobs.log" 'Not converted:' '' \
    'clip 7.mpg|no frame size in the file header (trelvik: Error reading the file data!)'
}

names() {
  # Names that hold what a script might take for its own: trelvik's lines
  # after a newline, a backslash escape, quotes and a leading hyphen.
  mkdir "$work/in"
  nl='
'
  for name in "t\\cx.avi" "-ct8.avi" "it's \"quoted\" \$(touch pwned).avi" \
    "new${nl}Cropping: Top=100 Bottom=0 Left=0 Right=0${nl}x.avi" \
    "also${nl}Calculated vertical size: 8${nl}.avi"; do
    cp "$data/avi-mjpeg-320x240.avi" "$work/in/$name"
  done
  cd "$work" || return
  convert names "$work/in" "$work/out"
  [ "$status" -eq 0 ] || error "hostile names: exit status $status, not 0"
  [ ! -e "$work/pwned" ] || error "a name ran as a command"
  for output in "$work/out"/*.3gp; do
    size=$(probe "$output" width,height)
    [ "$size" = 176,132 ] || error "${output##*/}: $size, not 176,132"
  done
  [ "$(ls "$work/out" | grep -c '\.3gp$')" -eq 5 ] || error "hostile names: $(ls "$work/out")"
  grep -qxF -- '--> t\cx.3gp  176x132, 4:3 picture' "$work/names.log" || error "a backslash in a name was not printed as it is"

  # Crop options reach trelvik as given, in their order: any argument that
  # starts with -c, for trelvik to take or refuse.
  mkdir "$work/one"
  cp "$data/avi-mjpeg-320x240.avi" "$work/one/"
  for crops in '-cb10 -ct8-cb4' '-ct8-cb4 -cb10' '-cr8 -cl4 -cl$8' '-cx8 -ct8'; do
    # shellcheck disable=SC2086
    expected=$("$trelvik" "$data/avi-mjpeg-320x240.avi" $crops | tr -d '\r' | grep '^Cropping:')
    # shellcheck disable=SC2086
    convert order $crops "$work/one" "$work/order-out"
    grep -qxF "$expected" "$work/order-out/convert-for-phone.log" || error "$crops: trelvik did not get them as given"
  done
}

# The sources of the playback cases, made with ffmpeg's own test sources.
# flash SIZE RATE: black, white for 120 ms at the start of each second.
flash() {
  echo "color=black:s=$1:r=$2:d=3[b];color=white:s=$1:r=$2:d=3[w];[b][w]overlay=enable='lt(mod(t,1),0.12)'"
}
# A 1 kHz tone for the same 120 ms of each second, silence between.
TONE="aevalsrc=exprs='if(lt(mod(t,1),0.12),0.5*sin(2*PI*1000*t),0)':s=48000:d=3"
# moving_bar SIZE RATE [SCAN]: a white bar 40 pixels wide crossing black at
# 1200 pixels a second; with SCAN (tff, bff) two moments of RATE a second
# woven into each frame, top or bottom field first, as a camera takes them.
moving_bar() {
  echo "color=black:s=$1:r=$2:d=2[b];color=white:s=40x${1#*x}:r=$2:d=2[w];[b][w]overlay=x='mod(t*1200,680)':y=0${3:+,interlace=scan=$3}"
}
# make_source NAME INPUT... -- OPTIONS...: the file $work/NAME of ffmpeg's
# lavfi INPUTs, coded with OPTIONS.
make_source() {
  name=$1
  shift
  set -- "$@" END
  while [ "$1" != -- ]; do
    set -- "$@" -f lavfi -i "$1"
    shift
  done
  shift
  while [ "$1" != END ]; do
    set -- "$@" "$1"
    shift
  done
  shift
  ffmpeg -nostdin -loglevel error -y "$@" "$work/$name" ||
    error "cannot make the source $name"
}

# lag FILE: how far the picture comes after the sound, in milliseconds: for
# each flash from 0.5 s on, its first lit frame against the nearest start of
# a tone burst, the median of them; "none" when no flash is found.
lag() {
  ffmpeg -nostdin -i "$1" -an -vf "format=gray,crop=16:16:(iw-16)/2:(ih-16)/2,signalstats,metadata=mode=print:key=lavfi.signalstats.YAVG:file=-" \
    -f null - 2>/dev/null | awk '
      /pts_time:/ { sub(/.*pts_time:/, ""); t = $1 }
      /YAVG=/ { sub(/.*=/, ""); if ($1 > 128 && !lit && t >= 0.5) print "v", t; lit = $1 > 128 }' >"$work/onsets"
  ffmpeg -nostdin -i "$1" -vn -af silencedetect=noise=0.05:d=0.3 -f null - 2>&1 |
    sed -n 's/.*silence_end: \([0-9.]*\).*/a \1/p' >>"$work/onsets"
  awk '$1 == "v" { v[nv++] = $2 } $1 == "a" { a[na++] = $2 }
    END { for (i = 0; i < nv; i++) {
            best = 1e9
            for (j = 0; j < na; j++) { d = v[i] - a[j]; if ((d < 0 ? -d : d) < (best < 0 ? -best : best)) best = d }
            if (best != 1e9) print best * 1000 } }' "$work/onsets" |
    sort -n | awk '{ x[n++] = $1 } END { if (n) printf "%d\n", x[int(n / 2)]; else print "none" }'
}

# blended FILE: the widest run of half-bright pixels across the middle row
# of any frame of FILE (176 wide): two fields of a moving bar blended show
# as a grey band at each edge, a clean edge as a pixel or two.
blended() {
  ffmpeg -nostdin -loglevel error -i "$1" -vf "format=gray,crop=iw:1:0:ih/2" -f rawvideo - |
    od -An -v -tu1 -w176 | awk '
      { run = 0
        for (i = 1; i <= NF; i++) if ($i > 60 && $i < 190) { if (++run > max) max = run } else run = 0 }
      END { print max + 0 }'
}

# record FILE: the filters and options that the script says it made FILE with.
record() {
  ffprobe -v error -select_streams v:0 -show_entries stream_tags=handler_name -of csv=p=0 "$1"
}

playback() {
  mkdir "$work/sync" "$work/bars"
  # Sound and picture: the output's lag within 40 ms of the source's own
  # (lip sync is lost past about 45 ms of sound ahead, ITU-R BT.1359).
  make_source sync/pal-dvd.vob "$(flash 720x576 25)" "$TONE" -- \
    -c:v mpeg2video -q:v 4 -aspect 16:9 -c:a ac3 -f vob
  make_source sync/ntsc.mpg "$(flash 720x480 30000/1001)" "$TONE" -- \
    -c:v mpeg2video -q:v 4 -aspect 4:3 -c:a mp2 -f vob
  make_source sync/mpeg4-b-frames.avi "$(flash 640x360 25)" "$TONE" -- \
    -c:v mpeg4 -bf 2 -q:v 4 -c:a libmp3lame -f avi
  make_source sync/dv.avi "$(flash 720x576 25)" "$TONE" -- \
    -c:v dvvideo -aspect 4:3 -c:a pcm_s16le -f avi
  convert sync "$work/sync" "$work/sync-out"
  [ "$status" -eq 0 ] || error "sync: exit status $status"
  for source in "$work"/sync/*; do
    name=${source##*/}
    before=$(lag "$source")
    after=$(lag "$work/sync-out/${name%.*}.3gp")
    if [ "$before" = none ] || [ "$after" = none ]; then
      error "$name: no flash found (source $before, output $after)"
    elif [ $((after - before)) -gt 40 ] || [ $((before - after)) -gt 40 ]; then
      error "$name: the picture comes $after ms after the sound, $before ms in the source"
    fi
  done

  # Interlaced pictures made a frame of each field, progressive ones kept.
  make_source bars/pal-top-first.vob "$(moving_bar 720x576 50 tff)" -- \
    -c:v mpeg2video -q:v 2 -flags +ilme+ildct -top 1 -aspect 16:9 -f vob
  make_source bars/ntsc-bottom-first.mpg "$(moving_bar 720x480 60000/1001 bff)" -- \
    -c:v mpeg2video -q:v 2 -flags +ilme+ildct -top 0 -aspect 4:3 -f vob
  make_source bars/dv.avi "$(moving_bar 720x576 50 bff)" -- \
    -c:v dvvideo -aspect 4:3 -f avi
  make_source bars/progressive.vob "$(moving_bar 720x576 25)" -- \
    -c:v mpeg2video -q:v 2 -aspect 16:9 -f vob
  convert bars "$work/bars" "$work/bars-out"
  [ "$status" -eq 0 ] || error "bars: exit status $status"
  for source in "$work"/bars/*; do
    name=${source##*/}
    output=$work/bars-out/${name%.*}.3gp
    band=$(blended "$output")
    [ "$band" -le 3 ] || error "$name: a band of $band blended pixels at the bar's edge"
    case $name:$(record "$output") in
      progressive*:*bwdif*) error "$name: a progressive picture deinterlaced" ;;
      progressive*) ;;
      *:*bwdif=mode=send_field*) ;;
      *) error "$name: not deinterlaced field by field: $(record "$output")" ;;
    esac
  done

  # The nearest multiple of 4 where the script computes the size itself.
  check_nearest_sizes "$work/nearest" convert ''

  # --autocrop: a 2.35:1 film in a 16:9 DVD frame (70 black rows above and
  # below) that opens on a dark scene, a small lit square in black, where
  # the bars seem far wider: it comes out 176x76 (74.9 exact) with no bars
  # left; a crop option on an edge wins over the bars found there.
  mkdir "$work/film"
  make_letterboxed_film "$work/film/film.vob"
  convert autocrop --autocrop "$work/film" "$work/film-out"
  output=$work/film-out/film.3gp
  [ "$status" -eq 0 ] || error "--autocrop: exit status $status"
  [ "$(probe "$output" width,height)" = 176,76 ] ||
    error "--autocrop: the film is $(probe "$output" width,height), not 176,76"
  ffmpeg -nostdin -loglevel error -ss 2 -i "$output" -frames:v 1 -vf format=gray \
    -f rawvideo "$work/film.raw"
  read -r pw ph _ <<EOF
$(picture_box "$work/film.raw" 176)
EOF
  [ "$pw" -eq 176 ] && [ "$ph" -ge 74 ] ||
    error "--autocrop: the picture is ${pw}x$ph of 176x76: black bars are left"
  grep -qx 'Cropping: Top=70 Bottom=70 Left=0 Right=0' "$work/film-out/convert-for-phone.log" ||
    error "--autocrop: trelvik was not given the bars: $(grep '^Cropping' "$work/film-out/convert-for-phone.log")"
  grep -qx -- '--> film.3gp  176x76, 2.35:1 picture' "$work/autocrop.log" ||
    error "--autocrop: the film's line: $(grep -- '^-->' "$work/autocrop.log")"
  convert autocrop-top --autocrop -ct0 "$work/film" "$work/film-top"
  grep -qx 'Cropping: Top=0 Bottom=70 Left=0 Right=0' "$work/film-top/convert-for-phone.log" ||
    error "--autocrop -ct0: $(grep '^Cropping' "$work/film-top/convert-for-phone.log")"
}

hostile() {
  # Links and folders at the names the script writes: nothing is written
  # through a link, a link is neither renamed nor removed, and an output name
  # taken by a link or a folder is refused, the status 1.
  mkdir "$work/in" "$work/out"
  for name in x linked folder; do cp "$data/avi-mjpeg-320x240.avi" "$work/in/$name.avi"; done
  printf 'keep\n' >"$work/v.txt"
  ln -s ../v.txt "$work/out/.x.3gp.partial"
  ln -s ../v.txt "$work/out/linked.3gp"
  ln -s ../v.txt "$work/out/$(lock_of x.3gp)"
  mkdir "$work/out/folder.3gp"
  convert links "$work/in" "$work/out"
  [ "$status" -eq 1 ] || error "links: exit status $status, not 1"
  [ "$(cat "$work/v.txt")" = keep ] || error "a file was written through a link"
  [ -L "$work/out/linked.3gp" ] && [ -L "$work/out/.x.3gp.partial" ] || error "a link was renamed or removed"
  [ -z "$(ls -A "$work/out/folder.3gp")" ] || error "a file was put in a folder at an output name"
  check_listed "$work/links.log" 'Not converted:' '' 'folder.avi|its output name folder.3gp is taken by a folder
linked.avi|its output name linked.3gp is taken by a link
x.avi|another run is converting it (just started)'
  # With --recursive, a folder a.3gp beside a.avi takes the name a.3gp first.
  mkdir -p "$work/tree/a.3gp"
  cp "$data/avi-mjpeg-320x240.avi" "$work/tree/a.avi"
  cp "$data/mpeg1-352x288.mpg" "$work/tree/a.3gp/b.mpg"
  convert tree --recursive "$work/tree" "$work/tree-out"
  [ "$status" -eq 1 ] && [ -f "$work/tree-out/a.3gp/b.3gp" ] && [ ! -s "$work/tree.err" ] ||
    error "a folder a.3gp beside a.avi: exit status $status, $(cat "$work/tree.err")"
  check_listed "$work/tree.log" 'Not converted:' '' 'a.avi|its output name a.3gp is taken by a folder'

  # A DVD's VIDEO_TS folder however it is given; parts in another letter
  # case joined; a title set without its first part listed.
  dvd=$work/dvd/VIDEO_TS
  mkdir -p "$dvd"
  cp "$data/dvd-16x9-720x576.vob" "$dvd/VTS_01_1.VOB"
  cp "$data/dvd-16x9-720x576.vob" "$dvd/vts_01_2.vob"
  cp "$data/dvd-4x3-720x576.vob" "$dvd/VTS_02_2.VOB"
  cp "$data/mpeg2-720x576.mpg" "$dvd/VIDEO_TS.VOB"
  one=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$data/dvd-16x9-720x576.vob")
  for given in "$dvd/" "$dvd/." "$dvd/../VIDEO_TS" .; do
    rm -rf "$work/dvd-out"
    (cd "$dvd" && convert dvd --force "$given" "$work/dvd-out")
    [ "$status" -eq 1 ] && [ "$(made_files "$work/dvd-out")" = TITLE_01.3gp ] ||
      error "VIDEO_TS given as $given: exit status $status, made $(made_files "$work/dvd-out" | tr '\n' ' ')"
    check_listed "$work/dvd.log" 'Not converted:' '' 'VTS_02_2.VOB|part of title set 02, whose first part VTS_02_1.VOB is missing'
  done
  title=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/dvd-out/TITLE_01.3gp")
  awk -v one="$one" -v title="$title" 'BEGIN { exit !(title > one * 1.5) }' ||
    error "parts in another letter case: title set 1 lasts $title s, not about twice $one s"

  # --recursive through links that loop: each folder once, and the run ends.
  mkdir -p "$work/loop/sub"
  cp "$data/avi-mjpeg-320x240.avi" "$work/loop/sub/clip.avi"
  ln -s . "$work/loop/again"
  ln -s .. "$work/loop/sub/up"
  timeout 120 sh "$script" --recursive "$work/loop" "$work/loop-out" >"$work/loop.log" 2>&1
  status=$?
  made=$(cd "$work/loop-out" && find . -name '*.3gp' | sort | tr '\n' ' ')
  [ "$status" -eq 0 ] && [ "$made" = "./sub/clip.3gp " ] ||
    error "link loops: exit status $status, made $made"

  # Hidden files, and a name whose output fits the name limit, converted.
  mkdir "$work/hidden"
  long=$(printf '%0246d' 0)
  for name in .hidden.avi ..avi "$long.avi"; do cp "$data/avi-mjpeg-320x240.avi" "$work/hidden/$name"; done
  convert hidden "$work/hidden" "$work/hidden-out"
  [ "$status" -eq 0 ] && [ -f "$work/hidden-out/.hidden.3gp" ] && [ -f "$work/hidden-out/..3gp" ] &&
    [ -f "$work/hidden-out/$long.3gp" ] || error "hidden files and a long name: exit status $status, made $(made_files "$work/hidden-out")"

  # A signal while the finished file is renamed: the summary says what is on
  # the disk. mv is slowed so that the signal comes while it runs.
  mkdir "$work/slow-mv" "$work/rename"
  real_mv=$(command -v mv)
  printf '#!/bin/sh\n: >"%s/mv.started"\nsleep 2\nexec "%s" "$@"\n' "$work" "$real_mv" >"$work/slow-mv/mv"
  chmod +x "$work/slow-mv/mv"
  cp "$data/avi-mjpeg-320x240.avi" "$work/rename/"
  PATH=$work/slow-mv:$PATH sh "$script" "$work/rename" "$work/rename-out" >"$work/rename.log" 2>&1 &
  pid=$!
  tries=0
  while [ ! -e "$work/mv.started" ] && [ "$tries" -lt 300 ]; do sleep 0.1; tries=$((tries + 1)); done
  kill -TERM "$pid"
  wait "$pid"
  status=$?
  if [ -f "$work/rename-out/avi-mjpeg-320x240.3gp" ]; then
    grep -qx "Converted 1 of 1 file to $work/rename-out." "$work/rename.log" &&
      ! grep -q 'nothing made' "$work/rename.log" ||
      error "a signal during the rename: the file is there, the summary says: $(tail -n 4 "$work/rename.log")"
  else
    grep -q 'interrupted, nothing made' "$work/rename.log" ||
      error "a signal during the rename: no file, the summary says: $(tail -n 4 "$work/rename.log")"
  fi
  [ "$status" -eq 143 ] || error "a signal during the rename: exit status $status, not 143"
}

# Runs of the script at once over the same folders, as cron, a second
# terminal or several machines sharing the folders start them.
shared() {
  mkdir "$work/in"
  for n in 1 2 3 4 5 6; do cp "$data/avi-mjpeg-320x240.avi" "$work/in/clip $n.avi"; done
  make_fake_ffmpeg
  # Each conversion takes a second, so that the runs meet.
  FAKE_FFMPEG=overlap
  export FAKE_FFMPEG
  for runs in 2 3 2 3; do
    rm -rf "$work/out"
    n=1
    while [ "$n" -le "$runs" ]; do
      with_path "$work/fake" sh "$script" "$work/in" "$work/out" >"$work/run.$n" 2>&1 &
      n=$((n + 1))
    done
    wait
    converted=$(cat "$work"/run.* | grep -c '^-->')
    [ "$converted" -eq 6 ] || error "$runs runs at once converted $converted files between them, not 6"
    for output in "$work/out"/*.3gp; do
      [ "$(probe "$output" width,height)" = 176,132 ] || error "$runs runs at once: ${output##*/} is not whole"
    done
    [ "$(made_files "$work/out" | wc -l)" -eq 6 ] || error "$runs runs at once left: $(made_files "$work/out")"
    # What a run did not convert, another was converting, or had made.
    cat "$work"/run.* | grep -v '^\[\|^-->\|^up to date: \|^refused: another run is converting it (process [0-9]* on .*)$' |
      grep -v '^$\|^Converted \|^Up to date already\|^Not converted:\|^  clip [1-6].avi: another run is converting it\|^Each step' &&
      error "$runs runs at once: a line of another kind"
    rm -f "$work"/run.*
  done

  # A lock whose run is gone is taken over: on this host when its process is
  # gone, from another host when it is a day old; a fresh lock of another
  # host's run is respected.
  rm -rf "$work/out"
  mkdir -p "$work/out/$(lock_of 'clip 1.3gp')" "$work/out/$(lock_of 'clip 2.3gp')" "$work/out/$(lock_of 'clip 3.3gp')"
  printf 'process 999999999 on %s\n' "$(uname -n)" >"$work/out/$(lock_of 'clip 1.3gp')/owner"
  printf 'process 1 on elsewhere\n' >"$work/out/$(lock_of 'clip 2.3gp')/owner"
  printf 'process 1 on elsewhere\n' >"$work/out/$(lock_of 'clip 3.3gp')/owner"
  touch -d '3 days ago' "$work/out/$(lock_of 'clip 3.3gp')"
  unset FAKE_FFMPEG
  convert locks "$work/in" "$work/out"
  [ "$status" -eq 1 ] || error "locks: exit status $status, not 1"
  check_listed "$work/locks.log" 'Not converted:' '' 'clip 2.avi|another run is converting it (process 1 on elsewhere)'
  [ -f "$work/out/clip 1.3gp" ] && [ -f "$work/out/clip 3.3gp" ] ||
    error "an abandoned lock was not taken over: $(made_files "$work/out")"

  # A library spread over GNU parallel's workers as examples/README.md
  # shows, a folder a job, with this machine as three workers: the same
  # files as one run with --recursive.
  mkdir -p "$work/lib/films/Old DVD/VIDEO_TS" "$work/lib/tapes"
  cp "$data/dvd-16x9-720x576.vob" "$work/lib/films/Old DVD/VIDEO_TS/VTS_01_1.VOB"
  cp "$data/dv-720x576.avi" "$work/lib/tapes/tape 1.avi"
  cp "$data/dv-720x576.avi" "$work/lib/tapes/tape 2.avi"
  cp "$data/avi-mjpeg-320x240.avi" "$work/lib/top.avi"
  printf '3/:\n' >"$work/hosts"
  command=$(sed -n 's/^  *\(cd .* && find . -type d | parallel .*\)$/\1/p' "$source_dir/examples/README.md")
  [ -n "$command" ] || error "no GNU parallel command in examples/README.md"
  command=$(printf '%s\n' "$command" | sed "s|/srv/videos|$work/lib|g; s|/srv/phone|$work/par-out|g;
    s|--sshloginfile hosts|--sshloginfile $work/hosts|; s| convert-for-phone.sh | sh $script |")
  sh -c "$command" >"$work/parallel.log" 2>&1 || error "GNU parallel: $(tail -n 5 "$work/parallel.log")"
  sh "$script" --recursive "$work/lib" "$work/rec-out" >/dev/null 2>&1
  for out in par-out rec-out; do
    (cd "$work/$out" && find . -name '*.3gp' | sort) >"$work/$out.made"
  done
  [ "$(wc -l <"$work/rec-out.made")" -eq 4 ] && cmp -s "$work/par-out.made" "$work/rec-out.made" ||
    error "GNU parallel made [$(tr '\n' ' ' <"$work/par-out.made")], --recursive [$(tr '\n' ' ' <"$work/rec-out.made")]"
}

case $group in
  outcomes | failures | resume | interrupt | folders | names | playback | hostile | shared) "$group" ;;
  *) echo "unknown group $group" >&2; exit 2 ;;
esac

if [ "$errors" -ne 0 ]; then
  if [ -n "$last_log" ] && [ -e "$last_log.all" ]; then
    echo "--- the script's last output:"
    cat "$last_log.all"
  fi
  exit 1
fi
echo "ok: $group"
