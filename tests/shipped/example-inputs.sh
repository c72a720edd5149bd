# Sourced by the tests of the conversion scripts: the inputs they convert,
# and what the scripts must make of them. Uses $work and error from
# shell-test.sh.
#
# make_example_inputs DATA_DIR DIR [SPECIAL_NAME]: the real fixtures as they
# are (the audio-only one has no frame size; the transport stream and the
# elementary stream named .mpg and the MP4 file named .avi are neither AVI
# nor a program stream, which trelvik does not read and ffprobe sizes; and
# MPEG-4 video in a program stream gives trelvik a meaningless frame size),
# and beside them:
#   "0 not a video.avi"  sorts first: trelvik reads text as AVI and stops
#                        with error 100, an exit code that is also a height,
#                        and ffprobe finds no video; it must not stop the
#                        rest;
#   cut-short.avi        trelvik reads its header, ffprobe cannot read the
#                        file (ffmpeg failing is a stand-in's case);
#   "my clip's (1).AVI"  blanks, a quote, parentheses, upper-case extension;
#   twice.avi, twice.mpg the second would overwrite the first's output;
#   notes.txt            not a video by its name: left alone;
#   SPECIAL_NAME         (when given) a copy of a fixture under that name.
make_example_inputs() {
  cp "$1"/*.avi "$1"/*.mpg "$1"/*.vob "$2/"
  printf 'not a video, only some text\n' >"$2/0 not a video.avi"
  head -c 2000 "$1/avi-mjpeg-320x240.avi" >"$2/cut-short.avi"
  cp "$1/avi-mjpeg-320x240.avi" "$2/my clip's (1).AVI"
  cp "$1/avi-mpeg4-640x360.avi" "$2/twice.avi"
  cp "$1/mpeg1-352x288.mpg" "$2/twice.mpg"
  printf 'notes\n' >"$2/notes.txt"
  if [ $# -gt 2 ]; then cp "$1/avi-raw-176x144.avi" "$2/$3"; fi
}
# How many of those a script finds: every fixture, the five above, and
# SPECIAL_NAME when given.
example_input_count() {  # example_input_count DATA_DIR [SPECIAL_NAME]
  set -- "$1"/*.avi "$1"/*.mpg "$1"/*.vob "$@"
  echo $(($# - 1 + 5))
}

# The inputs that a script must list as not converted, each with the pattern
# of its reason and the line of trelvik's that it quotes: NAME|PATTERN.
# twice.avi is converted, so twice.3gp is there although twice.mpg failed.
EXAMPLE_NOT_CONVERTED="0 not a video.avi|not a video file (trelvik: File format is not recognized! Parsing as AVI...; ffprobe: *)
cut-short.avi|ffprobe cannot read it (ffprobe: file:cut-short.avi: Invalid data found when processing input)
mpeg1-audio-only.mpg|no frame size in the file header (trelvik: Error reading the file data!)
mpeg4-in-ps-640x360.mpg|trelvik read the frame size 1x7, but the video stream is 640x360 (trelvik: Video resolution: 1x7)
twice.mpg|twice.3gp is already the output of twice.avi"

# The reasons that need crops of their own, on avi-mjpeg-320x240.avi alone:
# CROPS|PATTERN. A height of 0 (4 rows left of 240 scale to 2, which rounds
# to 0), crops that take the whole width (200) or the whole picture (207),
# and crops wider than the picture, which trelvik answers for.
EXAMPLE_CROP_REASONS='-ct236|the picture is 0 pixels tall at 176 wide (trelvik: Calculated vertical size: 0)
-cl160 -cr160|the crops take the whole picture (trelvik: Runtime error 200 at ????????)
-cl160 -cr160 -ct120 -cb120|the crops take the whole picture (trelvik: Runtime error 207 at ????????)
-cl400|the crops are larger than the picture (trelvik: Cropping: Top=0 Bottom=0 Left=400 Right=0)'

# check_crop_reasons QUOTE: each case of EXAMPLE_CROP_REASONS through the
# test's own convert on $work/one, which holds avi-mjpeg-320x240.avi alone:
# the exit status 1, the file listed with its reason (the name between
# QUOTEs), and no file made.
check_crop_reasons() {
  while IFS='|' read -r crops reason; do
    # shellcheck disable=SC2086 # the crop options are separate words
    convert one $crops "$work/one" "$work/one-out" </dev/null
    [ "$status" -eq 1 ] || error "$crops: exit status $status, not 1"
    check_listed "$work/one.log" 'Not converted:' "$1" "avi-mjpeg-320x240.avi|$reason"
    [ ! -e "$work/one-out/avi-mjpeg-320x240.3gp" ] || error "$crops: a file was made"
  done <<EOF
$EXAMPLE_CROP_REASONS
EOF
}

# Where a script computes a size itself (pixels that are not square, a
# picture narrower than 176:144 between side bands), the exact size rounded
# to the nearest multiple of 4, halves down as trelvik rounds:
# FIXTURE|CROPS|PICTURE, as a dry run says it would make it, the shape named
# as people name it within 2 %, else as a width to 1. A 2.35:1 film in a 16:9
# DVD frame is 74.25 pixels tall at 176 (72 would be the farther multiple),
# its crop to 140 rows 50.9; the VCD crop 54.9; the portrait pictures 82.5
# and exactly 86 pixels wide at 144 tall.
EXAMPLE_NEAREST_SIZES='dvd-16x9-720x576.vob|-ct72 -cb72|176x76, 2.35:1 picture
dvd-16x9-720x576.vob|-ct140 -cb140|176x52, 3.46:1 picture
vcd-352x288.mpg|-ct84 -cb84|176x56, 3.20:1 picture
portrait-352x576.avi|-cl11 -cr11|176x144, 9:16 picture 84x144 between black bands at its sides
portrait-352x576.avi|-cl4 -cr4|176x144, 0.60:1 picture 84x144 between black bands at its sides'

# check_nearest_sizes DIR CONVERT QUOTE: each case of EXAMPLE_NEAREST_SIZES
# as a dry run through the test's own CONVERT function, on a folder in DIR
# that holds the fixture alone; QUOTE is what the script puts around a name.
check_nearest_sizes() {
  while IFS='|' read -r fixture crops picture; do
    rm -rf "$1"
    mkdir -p "$1/in"
    cp "$data/$fixture" "$1/in/"
    # shellcheck disable=SC2086 # the crop options are separate words
    "$2" nearest --dry-run $crops "$1/in" "$1/out" </dev/null
    tr -d '\r' <"$work/nearest.log" | grep -qxF "would make $3${fixture%.*}.3gp$3  $picture" ||
      error "$fixture $crops: not made $picture: $(tr -d '\r' <"$work/nearest.log" | grep -i 'would make')"
  done <<EOF
$EXAMPLE_NEAREST_SIZES
EOF
}

# make_letterboxed_film FILE: a 2.35:1 film in a 16:9 DVD frame, 70 black
# rows above and below, 4 seconds, that opens on a dark scene (a small lit
# square in black, where the bars seem far wider) for its first second.
make_letterboxed_film() {
  ffmpeg -nostdin -loglevel error -y -f lavfi \
    -i "testsrc2=s=720x436:r=25:d=4,pad=720:576:0:70:black,drawbox=color=black:t=fill:enable='lt(t,1)',drawbox=x=310:y=238:w=100:h=100:color=white:t=fill:enable='lt(t,1)'" \
    -c:v mpeg2video -q:v 2 -aspect 16:9 -f vob "$1" || error "cannot make the film $1"
}

# example_conversions DIR: the names of the inputs in DIR that a script
# converts, one to a line.
example_conversions() {
  for input in "$1"/*; do
    name=${input##*/}
    case $name in notes.txt) continue ;; esac
    printf '%s\n' "$EXAMPLE_NOT_CONVERTED" | cut -d '|' -f 1 | grep -qxF "$name" ||
      printf '%s\n' "$name"
  done
}

# check_no_stray_outputs OUT_DIR: no output was made for an input that failed
# (twice.3gp is twice.avi's) or that is not a video.
check_no_stray_outputs() {
  for stem in "0 not a video" cut-short mpeg1-audio-only mpeg4-in-ps-640x360 notes; do
    [ ! -e "$1/$stem.3gp" ] || error "$stem.3gp was made"
  done
  for partial in "$1"/.*.partial "$1"/.convert-for-phone-*; do
    [ ! -e "$partial" ] || error "a partial file or a lock is left: $partial"
  done
}

# check_listed LOG HEADING QUOTE EXPECTED: the indented lines under HEADING
# in LOG ("Not converted:" or "Would not convert:") are exactly the inputs of
# EXPECTED (NAME|PATTERN lines), each once, as "  QUOTE NAME QUOTE: REASON"
# with REASON matching its pattern. QUOTE is what the script puts around a
# name: nothing for the shell script, " for the batch file.
check_listed() {
  listed=$(tr -d '\r' <"$1" | awk -v heading="$2" '
    under && !/^  / { exit } under { print } $0 == heading { under = 1 }')
  [ "$(printf '%s\n' "$listed" | grep -c .)" -eq "$(printf '%s\n' "$4" | grep -c .)" ] ||
    error "listed under '$2': [$listed], expected: [$4]"
  while IFS='|' read -r name pattern; do
    line=$(printf '%s\n' "$listed" | grep -F -- "  $3$name$3: ")
    # shellcheck disable=SC2254 # a pattern: addresses and heights vary
    case $line in
      "  $3$name$3: "$pattern) ;;
      *) error "$name: listed as [$line], not as [$pattern]" ;;
    esac
  done <<EOF
$4
EOF
}

# A stand-in for trelvik, for the outcomes that a real run cannot be made to
# give here: a file that cannot be opened (the tests may run as root), a read
# that fails (EIO, as on a bad sector), and a run that ends without a word
# (as a crash would); and the script's own file for the crops, read as
# trelvik reads it without crop options. It prints what trelvik prints then,
# by the file's name;
# tests/windows/trelvik_stub-win32.cc is the same for the batch file.
make_trelvik_stand_in() {  # make_trelvik_stand_in DIR
  cat >"$1/trelvik" <<'EOF'
#!/bin/sh
banner='\r\nCreated for the video conversion script for Motorola phones\r\n\r\n'
case $1 in
  *unopenable*)
    printf "${banner}Error opening file!\r\n"
    exit 0
    ;;
  *bad-sector*)
    printf "${banner}Opened file \"%s\"\r\nFile format recognized as: AVI\r\n" "$1"
    printf 'Runtime error   5 at 00001234\000\r\n'
    exit 5
    ;;
  */crops.avi)
    # The script's own file for the crops, as trelvik reads it without any.
    printf "${banner}Opened file \"%s\"\r\nFile format recognized as: AVI\r\n" "$1"
    printf 'Video resolution: 16705x16705\r\nCropping: Top=0 Bottom=0 Left=0 Right=0\r\n'
    printf 'Raw vertical size: 176\r\nCalculated vertical size: 144\r\n'
    exit 144
    ;;
esac
exit 3
EOF
  chmod +x "$1/trelvik"
}
STAND_IN_NOT_CONVERTED='bad-sector.avi|trelvik could not read the file (system error 5) (trelvik: Runtime error   5 at 00001234)
unopenable.avi|cannot be opened (trelvik: Error opening file!)
unknown.avi|trelvik did not complete (exit code 3) (trelvik: no output)'
