#!/bin/sh
# Converts every AVI and MPEG video in a folder for a phone screen 176 pixels
# wide. trelvik says how tall each picture becomes once cropped and scaled to
# 176 pixels wide; ffmpeg then crops and scales it to exactly that size.
#
# Usage: convert-for-phone.sh [OPTION...] INPUT_DIR OUTPUT_DIR
#
#   --letterbox  pad the picture with black, above and below alike, to
#                exactly 176x144 (for phones that show only that size)
#   --h263       H.263 video instead of MPEG-4, for phones that play nothing
#                else; H.263 takes only 176x144, so this implies --letterbox
#   --dry-run    run trelvik on every file and say what would be made, but
#                convert nothing and make no file or folder; the exit status
#                is the one a real run would have, as far as trelvik can tell
#   -ctX -cbY -clZ -crN
#                crop the top, bottom, left or right edge, passed to trelvik
#                as they are (see trelvik(1)); quote them when they hold a $
#                or a blank: '-cl$10'. ffmpeg crops by the amounts that
#                trelvik reports it used.
#
# Every INPUT_DIR/NAME.avi, .mpg, .mpeg or .vob (any case) becomes
# OUTPUT_DIR/NAME.3gp, replacing a file of that name from an earlier run.
# trelvik and ffmpeg are taken from the PATH.
#
# A file is converted only when trelvik recognised it as AVI or MPEG and
# completed its run with a height above 0; for any other file the size that
# trelvik prints means nothing. A file that cannot be converted does not stop
# the others: all of them are listed at the end, each with the reason and
# trelvik's last line. Exit status: 0 when every file was converted, 1 when
# some were not, 2 when the arguments or the tools are wrong.

# The video, for phones that play MPEG-4 Visual (ISO/IEC 14496-2) Simple
# Profile up to level 3: most phones that play MPEG-4 video at all, those
# whose data sheets say "MPEG-4 SP" with CIF or 384 kbit/s. Level 3 allows
# 384 kbit/s with a buffer of 640 kbit, and 176x144 at 15 frames a second is
# well within its picture size and rate; the file declares level 3, so a
# strict decoder takes it. The encoder aims at 256 kbit/s and is held to 300
# kbit/s with a 400-kbit buffer: its rate control overshoots its own limit on
# the busiest pictures (by about 40 kbit/s on moving fine patterns), so the
# margin keeps the level's 384 kbit/s. For a phone limited to level 0 or 1
# (64 kbit/s), use "-c:v mpeg4 -b:v 48k -maxrate 56k -bufsize 100k -level 1
# -r 15", or --h263.
MPEG4_OPTIONS='-c:v mpeg4 -b:v 256k -maxrate 300k -bufsize 400k -level 3 -r 15'
# H.263 baseline (ITU-T H.263 profile 0, level 10: 176x144, 64 kbit/s, 15
# frames a second), which every 3GPP phone plays. The encoder is held well
# below the level's rate for the same reason; on the busiest pictures even
# its coarsest quantizer gives more than 64 kbit/s at 15 frames a second, and
# "-r 7.5" halves that.
H263_OPTIONS='-c:v h263 -b:v 40k -maxrate 48k -bufsize 64k -r 15'
# The sound: mono AAC. A phone that plays only H.263 may want AMR-NB instead:
# '-c:a libopencore_amrnb -b:a 12.2k -ar 8000 -ac 1', with an ffmpeg built
# with that encoder.
AUDIO_OPTIONS='-c:a aac -b:a 48k -ar 22050 -ac 1'

me=${0##*/}
usage() {
  echo "usage: $me [--letterbox] [--h263] [--dry-run] [-ctX] [-cbY] [-clZ] [-crN] INPUT_DIR OUTPUT_DIR" >&2
  exit 2
}

# The options. trelvik takes the last crop option given for an edge, so one
# for each edge, the last, is all it needs to be given.
letterbox=false
h263=false
dry_run=false
ct= cb= cl= cr=
while [ $# -gt 0 ]; do
  case $1 in
    --letterbox) letterbox=true ;;
    --h263) h263=true letterbox=true ;;
    --dry-run) dry_run=true ;;
    -ct*) ct=$1 ;;
    -cb*) cb=$1 ;;
    -cl*) cl=$1 ;;
    -cr*) cr=$1 ;;
    --) shift; break ;;
    -*) usage ;;
    *) break ;;
  esac
  shift
done
[ $# -eq 2 ] || usage
in_dir=$1
out_dir=$2
if [ ! -d "$in_dir" ]; then
  echo "$me: no such folder: $in_dir" >&2
  exit 2
fi
for tool in trelvik ffmpeg; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$me: $tool is not on the PATH" >&2
    exit 2
  fi
done
$dry_run || mkdir -p -- "$out_dir" || exit 2
if $h263; then
  video_options=$H263_OPTIONS
else
  video_options=$MPEG4_OPTIONS
fi

log=$(mktemp) || exit 2
trap 'rm -f -- "$log"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

newline='
'
failed=   # one line for each file that was not converted
made=     # the output names written so far, each between two newlines
found=0
converted=0

# fail NAME REASON [LAST]: lists NAME as not converted, for REASON, with
# trelvik's last line LAST when trelvik's answer was the reason.
fail() {
  said=
  [ $# -gt 2 ] && said=" (trelvik: ${3:-no output})"
  failed="$failed  $1: $2$said$newline"
  echo "$me: $1 not converted: $2$said" >&2
}

for input in "$in_dir"/*; do
  [ -f "$input" ] || continue
  case $input in
    *.[aA][vV][iI] | *.[mM][pP][gG] | *.[mM][pP][eE][gG] | *.[vV][oO][bB]) ;;
    *) continue ;;
  esac
  found=$((found + 1))
  name=${input##*/}
  stem=${name%.*}
  echo "=== $name"

  trelvik "$input" ${ct:+"$ct"} ${cb:+"$cb"} ${cl:+"$cl"} ${cr:+"$cr"} >"$log"
  height=$?
  # The lines are for this log, with this system's line ends. The report
  # line of a run-time error carries a zero byte, which a log is better
  # without.
  tr -d '\r\000' <"$log"
  last=$(tr -d '\r\000' <"$log" | tail -n 1)

  # The exit code is the height only after a completed run on a file that
  # trelvik recognised: it cannot tell a height of 0 or 100 from a failure,
  # and for a file of another kind it reads a size from bytes that hold
  # none. A height of 0 cannot be scaled to.
  if tr -d '\r' <"$log" | grep -qx 'File format is not recognized! Parsing as AVI\.\.\.'; then
    fail "$name" "not an AVI file or an MPEG program stream" "$last"
    continue
  fi
  case $last in
    "Calculated vertical size: $height") ;;
    "Error opening file!")
      fail "$name" "cannot be opened" "$last"
      continue
      ;;
    "Error reading the file data!")
      fail "$name" "no frame size in the file header" "$last"
      continue
      ;;
    "Runtime error "*)
      # "Runtime error NNN at XXXXXXXX", the number right-aligned.
      number=$(printf '%s\n' "$last" | awk '{ print $3 }')
      case $number in
        100) reason="the file ends too early" ;;
        200 | 207) reason="the crops take the whole picture" ;;
        *) reason="trelvik could not read the file (system error $number)" ;;
      esac
      fail "$name" "$reason" "$last"
      continue
      ;;
    *)
      fail "$name" "trelvik did not complete (exit code $height)" "$last"
      continue
      ;;
  esac
  if [ "$height" -eq 0 ]; then
    fail "$name" "the picture is 0 pixels tall at 176 wide" "$last"
    continue
  fi

  # Crop by what trelvik used, so that its number syntax needs no second
  # reading here: "Cropping: Top=T Bottom=B Left=L Right=R".
  IFS=' =' read -r _ _ top _ bottom _ left _ right <<EOF
$(tr -d '\r' <"$log" | grep '^Cropping: ')
EOF

  case $made in
    *"$newline$stem$newline"*)
      fail "$name" "$stem.3gp was already made from another file"
      continue
      ;;
  esac
  output=$out_dir/$stem.3gp
  filters="crop=iw-$left-$right:ih-$top-$bottom:$left:$top,scale=176:$height,setsar=1"
  size="176x$height"
  if $letterbox; then
    # Centred: the heights are multiples of 4, so both bands are even, as
    # the chroma of 4:2:0 video needs.
    filters="$filters,pad=176:144:0:$(((144 - height) / 2)):black"
    size="176x144, the picture 176x$height letterboxed"
  fi
  if $dry_run; then
    converted=$((converted + 1))
    made="${made:-$newline}$stem$newline"
    echo "would make $output ($size)"
    continue
  fi
  # file: keeps ffmpeg from taking a name with a colon for a protocol, or one
  # that starts with a hyphen for an option.
  # shellcheck disable=SC2086 # the options are meant to split into words.
  if ffmpeg -nostdin -hide_banner -loglevel error -y -i "file:$input" \
    -map 0:v:0 -map '0:a:0?' -sn -dn -vf "$filters" \
    $video_options $AUDIO_OPTIONS "file:$output"; then
    converted=$((converted + 1))
    made="${made:-$newline}$stem$newline"
    echo "--> $output ($size)"
  else
    status=$?
    rm -f -- "$output"
    fail "$name" "ffmpeg failed (exit code $status)"
  fi
done

echo
if [ "$found" -eq 0 ]; then
  echo "No AVI or MPEG files in $in_dir."
  exit 0
fi
if $dry_run; then
  echo "Would convert $converted of $found files to $out_dir."
  [ -z "$failed" ] || echo "Would not convert:"
else
  echo "Converted $converted of $found files to $out_dir."
  [ -z "$failed" ] || echo "Not converted:"
fi
if [ -n "$failed" ]; then
  printf '%s' "$failed"
  exit 1
fi
exit 0
