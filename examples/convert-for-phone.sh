#!/bin/sh
# Converts every AVI and MPEG video in a folder for a phone screen 176 pixels
# wide, keeping the shape of the picture. trelvik says how tall each picture
# becomes once cropped and scaled to 176 pixels wide; ffprobe tells the shape
# of its pixels, and ffmpeg crops, scales and converts it.
#
# Usage: convert-for-phone.sh [OPTION...] INPUT_DIR OUTPUT_DIR
#
#   --letterbox  pad the picture with black, above and below alike, to
#                exactly 176x144 (for phones that show only that size)
#   --h263       H.263 video instead of MPEG-4, for phones that play nothing
#                else; H.263 takes only 176x144, so this implies --letterbox;
#                the sound is AMR-NB when ffmpeg has that encoder
#   --dry-run    run trelvik and ffprobe on every file and say what would be
#                made, but convert nothing and make no file or folder (ffprobe
#                is needed, ffmpeg is not); the exit status is the one a real
#                run would have, as far as trelvik and ffprobe can tell
#   --force      convert again files whose output is up to date
#   --recursive  convert the subfolders too, mirrored under OUTPUT_DIR
#   --autocrop   find each file's black bars and crop them off: ffmpeg's
#                cropdetect on frames at ten points spread over the file,
#                keeping the smallest crop seen at each edge (so that a dark
#                scene cannot cut into the picture); passed to trelvik ahead
#                of the crop options, which so win on any edge they crop
#   --jobs N     convert N files at once (1 by default); each file's lines are
#                printed whole once it is done, in the order of the files
#   --verbose    show on the screen too what goes to the log
#   -ctX -cbY -clZ -crN
#                crop the top, bottom, left or right edge, passed to trelvik
#                in the order given (see trelvik(1)): any argument that
#                starts with -c goes to trelvik, which takes or refuses it;
#                quote them when they hold a $ or a blank: '-cl$10'. ffmpeg
#                crops by the amounts that trelvik reports it used.
#
# Every INPUT_DIR/NAME.avi, .mpg, .mpeg or .vob (any case, hidden ones too)
# becomes OUTPUT_DIR/NAME.3gp. A DVD's VIDEO_TS folder (given as INPUT_DIR,
# or met with --recursive) becomes one TITLE_NN.3gp for each title set: its
# VTS_NN_1.VOB to VTS_NN_9.VOB joined, in any letter case; the menus are
# left out. --recursive does not follow links to folders. trelvik, ffprobe
# and ffmpeg are taken from the PATH.
#
# Each output has a lock beside it, a hidden folder
# .convert-for-phone-CRC-LENGTH that only one run can make and that names
# that run (its process and host): other runs at the same time, on this
# machine or another sharing the folder, list the file as being converted
# by another run. A lock whose run is gone is taken over: on this host when
# its process is gone, from another host when it is a day old. ffmpeg writes
# into the lock, and the file is renamed to NAME.3gp only once ffmpeg
# succeeded and ffprobe reads it back: the size asked for and what it was
# made from and with, which the file records. So a failure, a full disk or
# an interrupt never leaves a NAME.3gp behind, nothing is written through a
# link, and a NAME.3gp that records this source (its size and time) and
# these options and reads whole is up to date: a run after an interrupted
# one goes on where that one stopped. An output name taken by a folder, a
# link or anything else that is not a file is refused.
#
# The screen gives each file's number and name and one line on what became
# of it. OUTPUT_DIR/convert-for-phone.log gets more, appended run after run
# under a header with the date, the command and the tools' versions: each
# command run, trelvik's lines, ffprobe's and ffmpeg's messages, the result
# and the summary. A dry run writes no log.
#
# A file is converted only when trelvik recognised it as AVI or MPEG,
# completed its run, and read the frame size that ffprobe finds in the video
# stream; trelvik's height is for square pixels, so the script scales by the
# pixel shape that ffprobe reports, and a picture narrower than 176:144 is
# fitted into 176x144 between black bands at its sides. A file that cannot
# be converted does not stop the others: all of them are listed at the end,
# each with the reason and the line of trelvik's that gave it. Exit status: 0
# when every file was converted or up to date, 1 when some were not, 2 when
# the arguments, the tools or the input folder are wrong, 130 after Ctrl-C
# (SIGINT), 143 after SIGTERM and 129 after SIGHUP, which stop the conversion
# under way, remove its lock and what it holds, and print the summary.

# The video, for phones that play MPEG-4 Visual (ISO/IEC 14496-2) Simple
# Profile up to level 3: most phones that play MPEG-4 video at all, those
# whose data sheets say "MPEG-4 SP" with CIF or 384 kbit/s. Level 3 allows
# 384 kbit/s with a buffer of 640 kbit, and 176x144 at 15 frames a second is
# well within its picture size and rate; the file declares level 3, so a
# strict decoder takes it. The encoder aims at 256 kbit/s and is held to 300
# kbit/s with a 400-kbit buffer: its rate control overshoots its own limit on
# the busiest pictures (by about 40 kbit/s on moving fine patterns), so the
# margin keeps the level's 384 kbit/s. For a phone limited to level 0 or 1
# (64 kbit/s), use "-c:v mpeg4 -b:v 48k -maxrate 56k -bufsize 100k -level 1",
# or --h263. The 15 frames a second are taken by the filter fps (FRAME_RATE)
# ahead of the encoder: ffmpeg's output option -r 15 leaves the picture up to
# 130 ms behind the sound.
MPEG4_OPTIONS='-c:v mpeg4 -b:v 256k -maxrate 300k -bufsize 400k -level 3'
# H.263 baseline (ITU-T H.263 profile 0, level 10: 176x144, 64 kbit/s, 15
# frames a second), which every 3GPP phone plays. The encoder is held well
# below the level's rate for the same reason; on the busiest pictures even
# its coarsest quantizer gives more than 64 kbit/s at 15 frames a second, and
# 7.5 frames a second (FRAME_RATE) halves that.
H263_OPTIONS='-c:v h263 -b:v 40k -maxrate 48k -bufsize 64k'
# The frames a second of every output.
FRAME_RATE=15
# The sound: mono AAC; with --h263, AMR-NB at 12.2 kbit/s, the one codec
# that every phone which plays only H.263 has, when this ffmpeg can make it.
AAC_OPTIONS='-c:a aac -b:a 48k -ar 22050 -ac 1'
AMR_OPTIONS='-c:a libopencore_amrnb -b:a 12.2k -ar 8000 -ac 1'
# What an output records of how it was made, ahead of its filters, options
# and source; a file that records anything else is made again.
RECORD_PREFIX='convert-for-phone 3'

me=${0##*/}
usage() {
  printf 'usage: %s [--letterbox] [--h263] [--dry-run] [--force] [--recursive] [--autocrop] [--jobs N] [--verbose] [-ctX] [-cbY] [-clZ] [-crN] [--] INPUT_DIR OUTPUT_DIR\n' "$me" >&2
  exit 2
}
complain() {  # complain MESSAGE...: one line on standard error
  printf '%s: %s\n' "$me" "$*" >&2
}

# quote_words WORD...: the words in $quoted, as a shell reads them back.
quote_words() {
  quoted=
  for word; do
    case $word in
      '' | *[!A-Za-z0-9_./:=+,@%-]*)
        rest=$word word=
        while :; do
          case $rest in
            *"'"*)
              word=$word${rest%%"'"*}"'\\''"
              rest=${rest#*"'"}
              ;;
            *) break ;;
          esac
        done
        word="'$word$rest'"
        ;;
    esac
    quoted="$quoted${quoted:+ }$word"
  done
}
# parse_options ARGUMENT...: the options, before the folders, in
# $letterbox ... $jobs, the folders in $in_dir and $out_dir, and the crop
# options, in their order, in $crops as words for set: any argument that
# starts with -c is one, for trelvik to take or refuse.
parse_options() {
  letterbox=false h263=false dry_run=false force=false recursive=false
  autocrop=false verbose=false jobs=1 in_dir= out_dir= crops=
  folders=0 options_ended=false
  while [ $# -gt 0 ]; do
    arg=$1
    shift
    if ! $options_ended && [ "$folders" -eq 0 ]; then
      case $arg in
        --letterbox) letterbox=true; continue ;;
        --h263) h263=true letterbox=true; continue ;;
        --dry-run) dry_run=true; continue ;;
        --force) force=true; continue ;;
        --recursive) recursive=true; continue ;;
        --autocrop) autocrop=true; continue ;;
        --verbose) verbose=true; continue ;;
        --jobs)
          [ $# -gt 0 ] || usage
          jobs=$1
          shift
          continue
          ;;
        --jobs=*) jobs=${arg#--jobs=}; continue ;;
        -c*)
          quote_words "$arg"
          crops="$crops $quoted"
          continue
          ;;
        --) options_ended=true; continue ;;
        -*) usage ;;
      esac
    fi
    folders=$((folders + 1))
    case $folders in
      1) in_dir=$arg ;;
      2) out_dir=$arg ;;
      *) usage ;;
    esac
  done
  [ "$folders" -eq 2 ] || usage
  case $jobs in
    '' | *[!0-9]* | 0*) usage ;;
  esac
  [ "$jobs" -le 64 ] || usage
}

# physical_path DIR: DIR as an absolute path without links, . or .., in
# $text, so that a VIDEO_TS folder is known by its name however it was
# given (in/VIDEO_TS/, in/VIDEO_TS/., . from inside it).
physical_path() {
  text=$(CDPATH='' cd -- "$1" && pwd -P && printf x) || return 1
  text=${text%?x}
}

# check_setup: the folders and the tools; the folders made absolute, since
# ffmpeg and ffprobe run from the folder of their input.
check_setup() {
  if [ ! -d "$in_dir" ]; then
    complain "no such folder: $in_dir"
    exit 2
  fi
  if [ ! -r "$in_dir" ] || [ ! -x "$in_dir" ]; then
    complain "cannot read the folder $in_dir"
    exit 2
  fi
  tools='trelvik ffprobe'
  if ! $dry_run || $autocrop; then tools="$tools ffmpeg"; fi
  for tool in $tools; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      complain "$tool is not on the PATH"
      exit 2
    fi
  done
  physical_path "$in_dir" || exit 2
  in_dir=$text
  case $out_dir in /*) ;; *) out_dir=$PWD/$out_dir ;; esac
  if ! $dry_run && ! mkdir -p -- "$out_dir"; then
    complain "cannot make the folder $out_dir"
    exit 2
  fi
  if [ -d "$out_dir" ]; then
    physical_path "$out_dir" || exit 2
    out_dir=$text
  fi
}

# choose_codecs: the video and sound options, in $video_options and
# $audio_options.
choose_codecs() {
  video_options=$MPEG4_OPTIONS
  audio_options=$AAC_OPTIONS
  if $h263; then
    video_options=$H263_OPTIONS
    if command -v ffmpeg >/dev/null 2>&1 &&
      ffmpeg -hide_banner -encoders 2>/dev/null | grep -q ' libopencore_amrnb '; then
      audio_options=$AMR_OPTIONS
    else
      printf 'This ffmpeg has no AMR-NB encoder (libopencore_amrnb): the sound will be AAC.\n'
    fi
  fi
}

# open_log: the log, appended to, in $log_file and $log_to; a dry run makes
# no file, so it has none ($log_to is /dev/null). Only a plain file is
# written to, never through a link.
open_log() {
  log_file=$out_dir/convert-for-phone.log
  log_to=/dev/null
  if ! $dry_run; then
    if [ -L "$log_file" ] || { [ -e "$log_file" ] && [ ! -f "$log_file" ]; }; then
      complain "the log $log_file is not a plain file"
      exit 2
    fi
    if ! : >>"$log_file"; then
      complain "cannot write the log $log_file"
      exit 2
    fi
    log_to=$log_file
  fi
  main_log=$log_to
}

# say LINE...: lines for the screen and the log.
say() {
  printf '%s\n' "$@"
  printf '%s\n' "$@" >>"$log_to"
}

# note LINE...: lines for the log, and with --verbose for the screen too.
note() {
  printf '%s\n' "$@" >>"$log_to"
  if $verbose; then printf '%s\n' "$@"; fi
}

# note_file FILE: what FILE holds, as lines for the log, with this system's
# line ends and without zero bytes (the report line of trelvik's run-time
# error carries one).
note_file() {
  tr -d '\r\000' <"$1" >>"$log_to"
  if $verbose; then tr -d '\r\000' <"$1"; fi
}

# note_command WORD...: the command run, for the log.
note_command() {
  quote_words "$@"
  note "\$ $quoted"
}

# read_file FILE: sets $text to what FILE holds, byte for byte, as far as a
# shell variable can hold it (every trailing newline included).
read_file() {
  text=$(cat -- "$1" && printf x)
  text=${text%x}
}

# line_from_end N: line N, counted from the end, of trelvik's output with
# its line ends made this system's. Counting from the end reads trelvik's own
# lines: all of them come after the one that names the file, whatever that
# name holds.
line_from_end() {
  tr -d '\r\000' <"$trelvik_log" | tail -n "$1" | head -n 1
}

# nearest4 NUMERATOR DENOMINATOR: the multiple of 4 nearest the exact
# quotient, halves going down, as trelvik rounds. Rounding the quotient
# truncated first could land on the farther multiple (74.25 would give 72).
nearest4() {
  echo $((($1 + 2 * $2 - 1) / (4 * $2) * 4))
}

# deinterlacer FIELD_ORDER CODEC: the filter that makes a frame of each
# field of an interlaced picture, each at its own moment (50 or 60 a second),
# so that fps then takes whole moments instead of two fields blended;
# nothing for a progressive one. The order is the one ffprobe reports, by the
# field shown first (tb and bt: coded in one order, shown in the other). DV
# is always interlaced, bottom field first, though ffprobe does not say so.
deinterlacer() {
  order=$1
  if [ "$2" = dvvideo ]; then
    case $order in '' | unknown) order=bb ;; esac
  fi
  case $order in
    tt | bt) echo 'bwdif=mode=send_field:parity=tff:deint=all,' ;;
    bb | tb) echo 'bwdif=mode=send_field:parity=bff:deint=all,' ;;
  esac
}

# refuse REASON [LINE [TOOL]]: lists the current input as not converted, for
# REASON, quoting the LINE of trelvik's (or TOOL's) that gave it.
refuse() {
  said=
  [ $# -gt 1 ] && said=" (${3:-trelvik}: ${2:-no output})"
  printf '  %s: %s%s\n' "$rel" "$1" "$said" >"$work/failed.$index"
  say "refused: $1$said"
  : >"$work/done.$index"
}

# finish OUTCOME: records the current input as converted or up to date.
finish() {
  printf '%s\n' "$1" >"$work/outcome.$index"
  : >"$work/done.$index"
}

# convert INDEX KIND SOURCE REL OUTPUT_REL CLAIMED [CROP...]: converts one
# input, SOURCE (a file, or with KIND title the first VOB of a title set)
# shown as REL, into OUTPUT_DIR/OUTPUT_REL. CLAIMED, when not empty, is the
# input whose output that already is. Its lines go to standard output, and
# what became of it to files in $work named after INDEX. Each step lists the
# input as not converted and fails when it cannot go on.
convert() {
  index=$1 kind=$2 source=$3 rel=$4 output_rel=$5 claimed=$6
  shift 6
  say "[$index/$total] $rel"
  if [ "$kind" != file ] && [ "$kind" != title ]; then
    refuse "$kind"
    return
  fi
  if [ -n "$claimed" ]; then
    refuse "${output_rel##*/} is already the output of $claimed"
    return
  fi
  if $autocrop; then
    find_black_bars
    # shellcheck disable=SC2086 # the crop options are separate words
    set -- $bars "$@"
  fi
  ask_trelvik "$@" || return
  probe_stream || return
  choose_picture || return
  make_output
}

# ask_trelvik [CROP...]: runs trelvik on the input and takes its answer:
# the frame size, the crops it used and its height for square pixels, in
# $width, $frame_height, $top, $bottom, $left, $right and $height, with
# $sized_by trelvik. For a file that it does not recognise (nor any file too
# short for it to tell), $sized_by is ffprobe: the frame size is left to
# ffprobe, and the crops are those trelvik used on a file of its own.
ask_trelvik() {
  trelvik_log=$work/trelvik.$index
  note_command trelvik "$source" "$@"
  trelvik "$source" "$@" >"$trelvik_log"
  height=$?
  note_file "$trelvik_log"

  last=$(line_from_end 1)
  if [ "$last" = "Error opening file!" ]; then
    refuse "cannot be opened" "$last"
    return 1
  fi
  # trelvik's own lines, after the banner (three lines) and the line that
  # names the file (as many as the name holds), whatever the name holds.
  name_lines=$(printf '%s\n' "$source" | wc -l)
  own=$work/own.$index
  tr -d '\r\000' <"$trelvik_log" | tail -n "+$((4 + name_lines))" >"$own"
  first=$(sed -n 1p "$own")
  case $first in
    "File format recognized as: AVI" | "File format recognized as: MPG") ;;
    "File format is not recognized! Parsing as AVI..." | "Runtime error 100 at "*)
      sized_by=ffprobe
      trelvik_said=$first
      # The black bars found differ from file to file.
      if $autocrop && ! ask_reference_crops "$@"; then
        refuse "trelvik does not say which crops it takes from the options" "$first"
        return 1
      fi
      top=$reference_top bottom=$reference_bottom
      left=$reference_left right=$reference_right
      return 0
      ;;
    "Runtime error "*)
      trelvik_error "$first"
      return 1
      ;;
    *)
      refuse "trelvik did not complete (exit code $height)" "$last"
      return 1
      ;;
  esac
  # The exit code is the height only after a completed run on a file that
  # trelvik recognised: it cannot tell a height of 0 or 100 from a failure.
  case $last in
    "Calculated vertical size: $height") ;;
    "Error reading the file data!")
      refuse "no frame size in the file header" "$last"
      return 1
      ;;
    "Runtime error "*)
      trelvik_error "$last"
      return 1
      ;;
    *)
      refuse "trelvik did not complete (exit code $height)" "$last"
      return 1
      ;;
  esac
  sized_by=trelvik
  # "Video resolution: WxH" and "Cropping: Top=T Bottom=B Left=L Right=R":
  # ffmpeg crops by what trelvik used, so that its number syntax needs no
  # second reading here.
  resolution=$(sed -n 2p "$own")
  size=${resolution#Video resolution: }
  width=${size%x*} frame_height=${size#*x}
  read_crops "$(sed -n 3p "$own")" || return 1
  numbers "$width" "$frame_height" || return 1
  if [ "$height" -eq 0 ]; then
    refuse "the picture is 0 pixels tall at 176 wide" "$last"
    return 1
  fi
}

# trelvik_error LINE: the reason for trelvik's stop "Runtime error NNN at
# XXXXXXXX", the number right-aligned, on a file that it recognised.
trelvik_error() {
  number=$(printf '%s\n' "$1" | awk '{ print $3 }')
  case $number in
    100) refuse "the file ends too early" "$1" ;;
    200 | 207) refuse "the crops take the whole picture" "$1" ;;
    *) refuse "trelvik could not read the file (system error $number)" "$1" ;;
  esac
}

# read_crops LINE: $top, $bottom, $left and $right from trelvik's line
# "Cropping: Top=T Bottom=B Left=L Right=R".
read_crops() {
  IFS=' =' read -r _ _ top _ bottom _ left _ right <<EOF
$1
EOF
  numbers "$top" "$bottom" "$left" "$right"
}

# numbers VALUE...: whether every VALUE that trelvik's lines gave is a
# number; if not, its run did not complete as it should, and the input is
# listed so.
numbers() {
  for number; do
    case $number in
      '' | *[!0-9]*)
        refuse "trelvik did not complete (exit code $height)" "$last"
        return 1
        ;;
    esac
  done
}

# find_black_bars: the crop options, in $bars, that take off the black bars
# of the input: ffmpeg's cropdetect on a few frames at each of ten points
# spread over its duration, keeping at each edge the smallest crop seen, so
# that a dark scene, where the bars seem wider, cannot cut into the picture.
# A point whose frames are all black says nothing; none is no crop.
find_black_bars() {
  bars=
  media_dir=${source%/*}
  bars_url=file:${source##*/}
  duration=$( (cd -- "$media_dir" && ffprobe -v error -show_entries format=duration \
    -of default=noprint_wrappers=1:nokey=1 "$bars_url") 2>/dev/null)
  case $duration in '' | *[!0-9.]*) return 0 ;; esac
  point=1
  : >"$work/bars.$index"
  while [ "$point" -le 19 ]; do
    at=$(awk -v d="$duration" -v p="$point" 'BEGIN { printf "%.3f", d * p / 20 }')
    (cd -- "$media_dir" && ffmpeg -nostdin -hide_banner -nostats -ss "$at" -i "$bars_url" \
      -frames:v 4 -an -sn -dn -vf cropdetect=round=2 -f null -) 2>&1 |
      sed -n 's/.* x1:[0-9-]* x2:[0-9-]* y1:[0-9-]* y2:[0-9-]* w:\([0-9-]*\) h:\([0-9-]*\) x:\([0-9-]*\) y:\([0-9-]*\) .*/\1 \2 \3 \4/p' |
      tail -n 1 >>"$work/bars.$index"
    point=$((point + 2))
  done
  # cropdetect's w h x y, of a frame of the stream's size, into the crops of
  # each edge: the smallest of all the points that saw a picture.
  bars=$( (cd -- "$media_dir" && ffprobe -v error -select_streams v:0 \
    -show_entries stream=width,height -of csv=p=0 "$bars_url") 2>/dev/null |
    awk -F, -v file="$work/bars.$index" 'NR == 1 { W = $1; H = $2 }
      END {
        while ((getline line < file) > 0) {
          split(line, c, " "); w = c[1]; h = c[2]; x = c[3]; y = c[4]
          if (w <= 0 || h <= 0 || x < 0 || y < 0) continue
          t = y; b = H - h - y; l = x; r = W - w - x
          if (n++ == 0 || t < T) T = t; if (n == 1 || b < B) B = b
          if (n == 1 || l < L) L = l; if (n == 1 || r < R) R = r
        }
        if (n && T >= 0 && B >= 0 && L >= 0 && R >= 0)
          printf "-ct%d -cb%d -cl%d -cr%d", T, B, L, R }')
  [ -z "$bars" ] || note "Black bars found: $bars"
}

# ask_reference_crops [CROP...]: the crops that trelvik takes from the
# options, in $reference_top ... $reference_right, read from its run on a
# file of the script's own, $work/crops.avi (made once, before the inputs):
# an AVI header, all of it text, that gives a frame size of 16705x16705. The
# crops of a file that trelvik does not read are these. Fails when trelvik
# gives no cropping line.
ask_reference_crops() {
  cropping=$(trelvik "$work/crops.avi" "$@" | tr -d '\r\000' | grep '^Cropping: ')
  IFS=' =' read -r _ _ reference_top _ reference_bottom _ reference_left _ reference_right <<EOF
$cropping
EOF
  case $reference_top$reference_bottom$reference_left$reference_right in
    '' | *[!0-9]*) return 1 ;;
  esac
}

# set_number_of VOB: the title set NN of a VTS_NN_P.VOB, in $set_number.
set_number_of() {
  set_number=${1#???_}
  set_number=${set_number%%_*}
}

# title_parts: the VOBs of the title set whose first part is $source, 1 to
# 9, each in any letter case, as names joined by | in $parts.
title_parts() {
  set_number_of "${source##*/}"
  parts=
  part=1
  while [ "$part" -le 9 ]; do
    for piece in "$media_dir"/[Vv][Tt][Ss]_"$set_number"_"$part".[Vv][Oo][Bb]; do
      if [ -f "$piece" ]; then
        parts="$parts${parts:+|}${piece##*/}"
        break
      fi
    done
    part=$((part + 1))
  done
}

# source_stamp: the size and modification time of the source (of each VOB
# of a title set), in $stamp: an output made from other bytes is not up to
# date, whatever their times.
source_stamp() {
  stamp=
  if [ "$kind" = title ]; then
    set -f
    saved_ifs=$IFS
    IFS='|'
    # shellcheck disable=SC2086 # the parts are separate words
    set -- $parts
    IFS=$saved_ifs
    set +f
  else
    set -- "${source##*/}"
  fi
  for piece; do
    stamp="$stamp $(stat -c '%s %Y' -- "$media_dir/$piece" 2>/dev/null ||
      stat -f '%z %m' -- "$media_dir/$piece")"
  done
}

# probe_stream: what the video stream holds, by ffprobe, in $stream_width,
# $stream_height, $aspect_x and $aspect_y (its pixels' shape), $field_order,
# $codec and $duration; with $sized_by trelvik, its frame size must be
# trelvik's own. Sets $media_dir and $url, by which ffmpeg and ffprobe name
# the input from its folder: a title set is its VOBs joined, whose names
# hold no | or colon.
probe_stream() {
  media_dir=${source%/*}
  if [ "$kind" = title ]; then
    title_parts
    url=concat:$parts
  else
    url=file:${source##*/}
  fi
  set -- ffprobe -v error -select_streams v:0 \
    -show_entries stream=codec_name,width,height,sample_aspect_ratio,field_order:format=duration \
    -of default=noprint_wrappers=1 "$url"
  note_command cd "$media_dir"
  note_command "$@"
  probe=$( (cd -- "$media_dir" && "$@") 2>&1)
  probe_status=$?
  [ -z "$probe" ] || note "$probe"
  if [ "$probe_status" -ne 0 ]; then
    said=$(printf '%s\n' "$probe" | tail -n 1)
    if [ "$sized_by" = ffprobe ]; then
      refuse "not a video file" "$trelvik_said; ffprobe: $said"
    else
      refuse "ffprobe cannot read it" "$said" ffprobe
    fi
    return 1
  fi
  stream_width= stream_height= aspect= duration= field_order= codec=
  while IFS= read -r line; do
    case $line in
      width=*) stream_width=${line#width=} ;;
      height=*) stream_height=${line#height=} ;;
      sample_aspect_ratio=*) aspect=${line#sample_aspect_ratio=} ;;
      duration=*) duration=${line#duration=} ;;
      field_order=*) field_order=${line#field_order=} ;;
      codec_name=*) codec=${line#codec_name=} ;;
    esac
  done <<EOF
$probe
EOF
  printf '%s' "$duration" >"$work/duration.$index"
  if [ -z "$stream_width" ] || [ -z "$stream_height" ]; then
    if [ "$sized_by" = ffprobe ]; then
      refuse "not a video file" "$trelvik_said; ffprobe: no video stream"
    else
      refuse "ffprobe finds no video stream in it"
    fi
    return 1
  fi
  if [ "$sized_by" = ffprobe ]; then
    width=$stream_width frame_height=$stream_height
    note "trelvik does not read this container ($trelvik_said): ffprobe sized it, ${width}x$frame_height."
    last="Cropping: Top=$top Bottom=$bottom Left=$left Right=$right"
  elif [ "$stream_width" != "$width" ] || [ "$stream_height" != "$frame_height" ]; then
    refuse "trelvik read the frame size ${width}x$frame_height, but the video stream is ${stream_width}x$stream_height" "$resolution"
    return 1
  fi
  aspect_x=${aspect%:*} aspect_y=${aspect#*:}
  case $aspect_x:$aspect_y in
    *[!0-9:]* | :* | *: | 0:* | *:0) aspect_x=1 aspect_y=1 ;;
  esac
}

# choose_picture: the picture's size at 176 wide in square pixels, and the
# filters that make it, in $filters, $picture (what the lines say of it),
# $output_height and $record. trelvik's height stands when the pixels are
# square; otherwise the same arithmetic on the displayed shape, rounded from
# the exact size. A shape narrower than 176:144 is fitted to 144 tall
# between black bands at its sides.
choose_picture() {
  crop_width=$((width - left - right))
  crop_height=$((frame_height - top - bottom))
  if [ "$crop_width" -le 0 ] || [ "$crop_height" -le 0 ]; then
    refuse "the crops are larger than the picture" "Cropping: Top=$top Bottom=$bottom Left=$left Right=$right"
    return 1
  fi
  scale_height=$(nearest4 $((176 * crop_height * aspect_y)) $((crop_width * aspect_x)))
  if [ "$scale_height" -le 144 ]; then
    scale_width=176
    [ "$sized_by" = trelvik ] && [ "$aspect_x" -eq "$aspect_y" ] && scale_height=$height
    if [ "$scale_height" -eq 0 ]; then
      refuse "the picture is 0 pixels tall at 176 wide" "$last"
      return 1
    fi
  else
    scale_height=144
    scale_width=$(nearest4 $((144 * crop_width * aspect_x)) $((crop_height * aspect_y)))
    if [ "$scale_width" -eq 0 ]; then
      refuse "the picture is 0 pixels wide at 144 tall" "$last"
      return 1
    fi
  fi
  if [ "$sized_by" = trelvik ] && [ "$aspect_x" -ne "$aspect_y" ] && [ "$scale_height" -ne "$height" ]; then
    if [ "$aspect_x" -gt "$aspect_y" ]; then wider=wider; else wider=narrower; fi
    note "The pixels are not square but $wider than tall ($aspect_x:$aspect_y), so the picture is ${scale_width}x$scale_height; trelvik's 176x$height is for square pixels."
  fi
  filters="$(deinterlacer "$field_order" "$codec")fps=$FRAME_RATE,crop=iw-$left-$right:ih-$top-$bottom:$left:$top,scale=$scale_width:$scale_height,setsar=1"
  shape_name $((crop_width * aspect_x)) $((crop_height * aspect_y))
  picture="${scale_width}x$scale_height, $shape picture"
  # The output frame: the picture itself, or 176x144 once padded.
  output_height=$scale_height
  if [ "$scale_width" -lt 176 ]; then
    # Centred: both sizes are multiples of 4, so every band is even, as the
    # chroma of 4:2:0 video needs.
    filters="$filters,pad=176:144:$(((176 - scale_width) / 2)):0:black"
    picture="176x144, $shape picture ${scale_width}x$scale_height between black bands at its sides"
    output_height=144
  elif $letterbox && [ "$scale_height" -lt 144 ]; then
    filters="$filters,pad=176:144:0:$(((144 - scale_height) / 2)):black"
    picture="176x144, $shape picture ${scale_width}x$scale_height letterboxed"
    output_height=144
  fi
  [ "$sized_by" = trelvik ] ||
    picture="$picture (trelvik does not read this container: ffprobe sized it)"
  source_stamp
  record="$RECORD_PREFIX; $filters; $video_options; $audio_options; source$stamp"
}

# shape_name WIDTH HEIGHT: the shape of a picture WIDTH:HEIGHT as people
# name it, in $shape: 4:3, 16:9, 2.35:1 and the like when within about 2 %
# of it, else the width to a height of 1 (1.43:1).
shape_name() {
  hundredths=$(((200 * $1 + $2) / (2 * $2)))
  shape=$((hundredths / 100)).$((hundredths / 10 % 10))$((hundredths % 10)):1
  for named in 55-58:9:16 74-76:3:4 98-102:1:1 123-127:5:4 131-136:4:3 \
    147-153:3:2 157-163:16:10 174-181:16:9 182-188:1.85:1 230-243:2.35:1; do
    low=${named%%-*} high=${named#*-} high=${high%%:*}
    if [ "$hundredths" -ge "$low" ] && [ "$hundredths" -le "$high" ]; then
      shape=${named#*:}
      return
    fi
  done
}

# make_output: makes the output of the input through a file of its own, or
# says that it is up to date or, in a dry run, what it would make.
make_output() {
  output=$out_dir/$output_rel
  output_name_free || return
  if ! $force && up_to_date; then
    say "up to date: $output_rel"
    finish uptodate
    return
  fi
  if $dry_run; then
    say "would make $output_rel  $picture"
    finish converted
    return
  fi
  folder=${output%/*}
  if ! mkdir -p -- "$folder"; then
    refuse "cannot make the folder $folder"
    return
  fi
  physical_path "$folder"
  if [ "$text" != "$folder" ]; then
    refuse "the folder $folder is reached through a link"
    return
  fi
  take_lock || return
  # Another run may have made it since it was looked at.
  if ! $force && up_to_date; then
    release_lock
    say "up to date: $output_rel"
    finish uptodate
    return
  fi
  if run_ffmpeg && check_made && put_in_place; then
    release_lock
    say "--> $output_rel  $picture"
    finish converted
  else
    release_lock
  fi
}

# output_name_free: whether the output name is free for a file: nothing, or
# a regular file; else the input is refused.
output_name_free() {
  if [ -L "$output" ]; then
    refuse "its output name ${output##*/} is taken by a link"
  elif [ -d "$output" ]; then
    refuse "its output name ${output##*/} is taken by a folder"
  elif [ -e "$output" ] && [ ! -f "$output" ]; then
    refuse "its output name ${output##*/} is taken by something that is not a file"
  else
    return 0
  fi
  return 1
}

# take_lock: the output's lock, $lock: a folder beside the output that only
# one run can make (mkdir makes it or fails, on a shared folder too), which
# names the run that holds it and in which that run makes the file,
# $partial: no other run writes there, and no name in it is anyone else's.
# Its name is short and fixed by the output's, so that every run finds it.
# A lock whose run is gone is taken over.
take_lock() {
  lock=$folder/.convert-for-phone-$(printf '%s' "${output##*/}" | cksum | awk '{ print $1 "-" $2 }')
  taking_over=false attempts=0
  while ! mkdir -- "$lock" 2>/dev/null; do
    attempts=$((attempts + 1))
    # The run that made it names itself a moment later.
    tries=0
    owner=$(cat -- "$lock/owner" 2>/dev/null)
    while [ -z "$owner" ] && [ "$tries" -lt 10 ] && [ -d "$lock" ] && [ ! -L "$lock" ]; do
      sleep 0.1 2>/dev/null || sleep 1
      tries=$((tries + 1))
      owner=$(cat -- "$lock/owner" 2>/dev/null)
    done
    # Gone meanwhile: its run is done, and this one tries again (then finds
    # the output up to date). Still not made, the folder will not take it.
    if [ -z "$owner" ] && [ ! -e "$lock" ] && [ ! -L "$lock" ]; then
      [ "$attempts" -lt 3 ] && continue
      refuse "cannot make the lock $lock"
      return 1
    fi
    if ! $taking_over && lock_abandoned "$owner"; then
      # Renamed first: of two runs that take it over, one renames it.
      mv -- "$lock" "$lock.$$" 2>/dev/null && rm -rf -- "$lock.$$"
      taking_over=true
      continue
    fi
    refuse "another run is converting it (${owner:-just started})"
    return 1
  done
  printf 'process %s on %s\n' "$$" "$host" >"$lock/owner"
  printf '%s' "$lock" >"$work/lock.$index"
  partial=$lock/part.3gp
}

# lock_abandoned OWNER: whether the run that holds $lock ("process PID on
# HOST") is gone: on this host, when no such process is left; on another,
# which cannot be asked, when the lock is a day old.
lock_abandoned() {
  owner_pid=${1#process } owner_pid=${owner_pid%% *}
  if [ -n "$1" ] && [ "${1#* on }" = "$host" ]; then
    process_gone "$owner_pid"
  else
    [ -n "$(find "$lock" -prune -mmin +1440 2>/dev/null)" ]
  fi
}

# process_gone PID: whether no process PID is left, only when that is
# certain: /proc where there is one; else kill -0 (which fails on another
# user's process too) and ps -p, whose status 1 is "no such process" (a
# system without ps gives 127).
process_gone() {
  case $1 in '' | *[!0-9]*) return 1 ;; esac
  if [ -d /proc/self ]; then
    [ ! -d "/proc/$1" ]
    return
  fi
  kill -0 "$1" 2>/dev/null && return 1
  ps -p "$1" >/dev/null 2>&1
  [ $? -eq 1 ]
}

# release_lock: removes the lock of the input and what it holds.
release_lock() {
  rm -rf -- "$lock"
  rm -f -- "$work/lock.$index"
}

# run_ffmpeg: converts the input into $partial.
run_ffmpeg() {
  progress_file=$work/progress.$index
  # shellcheck disable=SC2086 # the options are meant to split into words.
  set -- ffmpeg -nostdin -hide_banner -loglevel error -y \
    -i "$url" -map 0:v:0 -map '0:a:0?' -sn -dn -vf "$filters" \
    $video_options $audio_options -metadata:s:v:0 "handler_name=$record" \
    -movflags +faststart
  $progress && set -- "$@" -progress "file:$progress_file"
  set -- "$@" -f 3gp "file:$partial"
  note_command cd "$media_dir"
  note_command "$@"
  # ffmpeg's messages go to a file, quoted when it fails: on Ctrl-C, which
  # a terminal gives ffmpeg too, it says what it could not finish, and the
  # summary says what is on the disk.
  (cd -- "$media_dir" && exec "$@") 2>"$work/ffmpeg-said.$index" &
  ffmpeg_pid=$!
  printf '%s' "$ffmpeg_pid" >"$work/ffmpeg.$index"
  if $progress && [ "$jobs" -eq 1 ]; then
    show_progress
  fi
  wait "$ffmpeg_pid"
  status=$?
  rm -f -- "$work/ffmpeg.$index"
  note_file "$work/ffmpeg-said.$index"
  [ "$status" -eq 0 ] && return 0
  if [ -s "$work/ffmpeg-said.$index" ]; then
    refuse "ffmpeg failed (exit code $status)" "$(tail -n 1 "$work/ffmpeg-said.$index")" ffmpeg
  else
    refuse "ffmpeg failed (exit code $status)"
  fi
  return 1
}

# check_made: whether $partial reads back as what was asked: ffmpeg can end
# with 0 though it could not finish the file (a full disk when it writes the
# index).
check_made() {
  made=$(ffprobe -v error -select_streams v:0 \
    -show_entries stream=width,height:stream_tags=handler_name \
    -of default=noprint_wrappers=1 "file:$partial" 2>&1)
  expected="width=176
height=$output_height
TAG:handler_name=$record"
  [ "$made" = "$expected" ] && return 0
  refuse "ffmpeg did not finish the file (ffprobe: $(printf '%s\n' "$made" | head -n 1))"
  return 1
}

# put_in_place: renames $partial to the output, which must still be a
# regular file or nothing. $work/renaming.INDEX tells an interrupt that the
# output may be there already.
put_in_place() {
  output_name_free || return 1
  : >"$work/renaming.$index"
  if ! mv -f -- "$partial" "$output"; then
    refuse "cannot rename the finished file to $output"
    return 1
  fi
  # A folder made at the output name since it was looked at takes the file
  # in.
  if [ -d "$output" ]; then
    rm -f -- "$output/${partial##*/}"
    refuse "its output name ${output##*/} is taken by a folder"
    return 1
  fi
}

# up_to_date: whether the output is a complete file made from this source,
# as it is now, with these filters and options: it records them, and all of
# its packets read (a file cut short keeps its index and record at the
# front, and ffprobe says "partial file" for what is missing).
up_to_date() {
  [ -f "$output" ] && [ ! -L "$output" ] || return 1
  recorded=$(ffprobe -v error -count_packets -select_streams v:0 \
    -show_entries stream_tags=handler_name \
    -of default=noprint_wrappers=1:nokey=1 "file:$output" 2>&1)
  [ "$recorded" = "$record" ]
}

# percent_done N: how much of input N ffmpeg has made, in percent, from its
# -progress reports and the duration that ffprobe gave; nothing before its
# first report.
percent_done() {
  awk -F= -v duration="$(cat "$work/duration.$1" 2>/dev/null)" '
    $1 == "out_time_us" { done = $2 }
    END { if (duration > 0 && done > 0) printf "%d", done / (duration * 10000) }' \
    "$work/progress.$1" 2>/dev/null
}

# clock SECONDS: minutes and seconds, 1:05.
clock() {
  printf '%d:%02d' $(($1 / 60)) $(($1 % 60))
}

# clear_progress: takes the progress line off the terminal.
clear_progress() {
  printf '\r%72s\r' ''
}

# show_progress: while ffmpeg runs, one line that says how far it is, from
# its -progress reports, rewritten in place: the file's percent, the time
# left for it at the pace so far, and for the whole run, the files still to
# come taken at the pace of those done.
show_progress() {
  file_started=$(date +%s)
  while kill -0 "$ffmpeg_pid" 2>/dev/null; do
    percent=$(percent_done "$index")
    if [ -n "$percent" ] && [ "$percent" -gt 0 ]; then
      now=$(date +%s)
      file_left=$(((now - file_started) * (100 - percent) / percent))
      run_left=$((file_left + (now + file_left - run_started) * (total - index) / index))
      printf '\r  %s%% converted, %s left for this file, %s in all ' \
        "$percent" "$(clock "$file_left")" "$(clock "$run_left")"
    fi
    # ffmpeg reports twice a second; a sleep that takes no fractions waits
    # a whole one.
    sleep 0.5 2>/dev/null || sleep 1
  done
  clear_progress
}

# show_jobs_progress: with --jobs on a terminal, one line with the percent
# of each file under way, rewritten in place.
show_jobs_progress() {
  $progress || return 0
  line=
  n=$((printed + 1))
  while [ "$n" -le "$index" ]; do
    if [ ! -e "$work/done.$n" ]; then
      percent=$(percent_done "$n")
      line="$line  [$n/$total] ${percent:-0}%"
    fi
    n=$((n + 1))
  done
  [ -z "$line" ] || printf '\r%s ' "$line"
}

# The inputs, in two walks of the same folders: one to count them, one to
# convert them, so that each is numbered [i/N] as it starts. Each call
# passes on the crop options as its positional parameters.
# walk DIR [CROP...]: visits each input in DIR, and with --recursive its
# subfolders. Nothing but the parameters is used after the walk of a
# subfolder returns: POSIX shell functions have no local variables.
walk() {
  walk_dir=$1
  shift
  case ${walk_dir##*/} in
    [Vv][Ii][Dd][Ee][Oo]_[Tt][Ss])
      walk_dvd "$@"
      return 0
      ;;
  esac
  # Hidden files too: .[!.]* and ..?* are every name that starts with a
  # dot but . and .. themselves.
  for entry in "$walk_dir"/* "$walk_dir"/.[!.]* "$walk_dir"/..?*; do
    case ${entry##*/} in
      .convert-for-phone-*) ;;
      *.[aA][vV][iI] | *.[mM][pP][gG] | *.[mM][pP][eE][gG] | *.[vV][oO][bB])
        if [ -L "$entry" ] && [ -d "$entry" ]; then
          visit "a link to a folder, not a file" "$entry"
        elif [ -f "$entry" ]; then
          visit file "$entry" "$@"
        elif [ -d "$entry" ] && $recursive; then
          walk_folder "$entry" "$@"
        elif [ -L "$entry" ] && [ ! -e "$entry" ]; then
          visit "a link to nothing" "$entry"
        elif [ -d "$entry" ]; then
          visit "a folder, not a file" "$entry"
        elif [ -p "$entry" ]; then
          visit "a FIFO, not a file" "$entry"
        elif [ -e "$entry" ]; then
          visit "not a regular file" "$entry"
        fi
        ;;
      *)
        # A link to a folder is not followed: it could lead back into what
        # is walked, for ever.
        if [ -d "$entry" ] && [ ! -L "$entry" ] && $recursive; then
          walk_folder "$entry" "$@"
        fi
        ;;
    esac
  done
}
walk_folder() {
  if [ -r "$1" ] && [ -x "$1" ]; then
    walk "$@"
  else
    visit "cannot read the folder" "$1"
  fi
}

# walk_dvd [CROP...]: visits the title sets of the DVD's VIDEO_TS folder
# $walk_dir, each named by its first VOB (VTS_NN_1.VOB, in any letter
# case); VIDEO_TS.VOB and VTS_NN_0.VOB hold the menus. A title set without
# its first part is listed, by its first VOB found.
walk_dvd() {
  sets_seen=
  for entry in "$walk_dir"/[Vv][Tt][Ss]_[0-9][0-9]_[1-9].[Vv][Oo][Bb]; do
    [ -f "$entry" ] || continue
    name=${entry##*/}
    set_number_of "$name"
    case $name in
      ???_??_1.*) visit title "$entry" "$@" ;;
      *)
        case " $sets_seen " in *" $set_number "*) continue ;; esac
        for first in "$walk_dir"/[Vv][Tt][Ss]_"$set_number"_1.[Vv][Oo][Bb]; do :; done
        [ -f "$first" ] ||
          visit "part of title set $set_number, whose first part VTS_${set_number}_1.VOB is missing" "$entry"
        ;;
    esac
    sets_seen="$sets_seen $set_number"
  done
}

# visit KIND PATH [CROP...]: counts the input, or on the second walk
# converts it (or lists it as not converted when KIND is a reason).
visit() {
  index=$((index + 1))
  if $counting; then
    [ "$1" = title ] && titles=$((titles + 1))
    return 0
  fi
  kind=$1 path=$2
  shift 2
  rel=${path#"$in_dir"/}
  case $rel in */*) folder_rel=${rel%/*}/ ;; *) folder_rel= ;; esac
  name=${rel##*/}
  if [ "$kind" = title ]; then
    set_number_of "$name"
    output_rel=${folder_rel}TITLE_$set_number.3gp
    rel="${folder_rel}title $set_number (${name%_1.*}_*.VOB)"
  else
    output_rel=$folder_rel${name%.*}.3gp
  fi
  printf '%s' "$rel" >"$work/name.$index"
  # The first input to make an output name has it: two inputs that differ
  # only in their extension must not overwrite each other.
  claimed=
  if [ "$kind" = file ] || [ "$kind" = title ]; then
    claim_output
  fi
  if [ "$jobs" -eq 1 ]; then
    convert "$index" "$kind" "$path" "$rel" "$output_rel" "$claimed" "$@"
    return 0
  fi
  while [ "$(running)" -ge "$jobs" ]; do
    # POSIX wait takes no "any of them"; a sleep that takes no fractions
    # waits a whole second.
    sleep 0.2 2>/dev/null || sleep 1
    show_jobs_progress
    print_finished
  done
  # Its lines for the screen and for the log are kept apart until it is
  # done.
  $dry_run || log_to=$work/log.$index
  (convert "$index" "$kind" "$path" "$rel" "$output_rel" "$claimed" "$@") \
    >"$work/screen.$index" 2>"$work/errors.$index" &
  log_to=$main_log
  jobs_started="$jobs_started $!"
  print_finished
}

# claim_output: the input that already has the output name $output_rel, in
# $claimed, or nothing when it is free, which it then is no longer. A claim
# is a folder in $work named by the checksum of the output name, holding
# the name and the input's: a folder and a file may have the same name in
# OUTPUT_DIR (a.3gp and a.3gp/b.3gp), never two claims.
claim_output() {
  key=$work/claims/$(printf '%s' "$output_rel" | cksum | tr ' ' -)
  n=0
  while [ -e "$key.$n" ]; do
    read_file "$key.$n/output"
    if [ "$text" = "$output_rel" ]; then
      read_file "$key.$n/input"
      claimed=$text
      return
    fi
    n=$((n + 1))
  done
  mkdir -p -- "$key.$n"
  printf '%s' "$output_rel" >"$key.$n/output"
  printf '%s' "$rel" >"$key.$n/input"
}

# With --jobs: the number of jobs under way before the input being visited,
# and printing the lines of those that are done, whole and in order
# ($printed of them so far).
running() {
  count=0
  n=$((printed + 1))
  while [ "$n" -lt "$index" ]; do
    [ -e "$work/done.$n" ] || count=$((count + 1))
    n=$((n + 1))
  done
  echo "$count"
}
print_finished() {
  while [ "$printed" -lt "$index" ] && [ -e "$work/done.$((printed + 1))" ]; do
    $progress && clear_progress
    printed=$((printed + 1))
    [ -e "$work/screen.$printed" ] && cat -- "$work/screen.$printed"
    [ -e "$work/log.$printed" ] && cat -- "$work/log.$printed" >>"$log_to"
    [ -e "$work/errors.$printed" ] && cat -- "$work/errors.$printed" >&2
  done
}

# jobs_running: whether a job of --jobs is still under way.
jobs_running() {
  for job in $jobs_started; do
    kill -0 "$job" 2>/dev/null && return 0
  done
  return 1
}

# videos_below DIR: the first input found in a subfolder of DIR, at any
# depth (a DVD's VIDEO_TS one level down included), if any.
videos_below() {
  find "$1" -mindepth 2 -type f \( -name '*.[aA][vV][iI]' -o -name '*.[mM][pP][gG]' \
    -o -name '*.[mM][pP][eE][gG]' -o -name '*.[vV][oO][bB]' \) 2>/dev/null | head -n 1
}

# summary: what was done, then what was not and why, and the exit status.
summary() {
  converted=0 current=0 refused=0
  n=1
  while [ "$n" -le "$total" ]; do
    if [ -e "$work/outcome.$n" ]; then
      read_file "$work/outcome.$n"
      case $text in
        converted*) converted=$((converted + 1)) ;;
        *) current=$((current + 1)) ;;
      esac
    elif [ -e "$work/failed.$n" ] || [ -e "$work/name.$n" ]; then
      refused=$((refused + 1))
    fi
    n=$((n + 1))
  done
  say ''
  if [ "$total" -eq 0 ]; then
    if ! $recursive && [ -n "$(videos_below "$in_dir")" ]; then
      say "No AVI or MPEG files in $in_dir, but its subfolders hold some: use --recursive."
    else
      say "No AVI or MPEG files in $in_dir."
    fi
    exit 0
  fi
  # What the inputs are counted as: DVD titles as titles.
  noun=files
  [ "$titles" -eq 0 ] || noun='files and titles'
  [ "$titles" -ne "$total" ] || noun=titles
  [ "$total" -ne 1 ] || noun=${noun%s}
  if $dry_run; then
    say "Would convert $converted of $total $noun to $out_dir."
  else
    say "Converted $converted of $total $noun to $out_dir."
  fi
  [ "$current" -eq 0 ] || say "Up to date already: $current of $total $noun."
  $interrupted &&
    say "Interrupted: $((total - converted - current - refused)) of $total $noun not tried."
  if [ "$refused" -gt 0 ]; then
    if $dry_run; then say 'Would not convert:'; else say 'Not converted:'; fi
    n=1
    while [ "$n" -le "$total" ]; do
      if [ -e "$work/failed.$n" ]; then
        read_file "$work/failed.$n"
        say "${text%?}"
      elif [ ! -e "$work/outcome.$n" ] && [ -e "$work/name.$n" ]; then
        read_file "$work/name.$n"
        say "  $text: interrupted, nothing made"
      fi
      n=$((n + 1))
    done
  fi
  $dry_run || printf 'Each step of each file is in %s.\n' "$log_file"
  $interrupted && exit "$interrupt_status"
  [ "$refused" -eq 0 ] || exit 1
  exit 0
}

# interrupt STATUS: stops every conversion under way, removes its partial
# file, and ends with the summary.
interrupt() {
  trap '' INT TERM
  interrupted=true
  interrupt_status=$1
  # The jobs first, so that none starts another ffmpeg.
  [ -z "$jobs_started" ] || kill $jobs_started 2>/dev/null
  for pid_file in "$work"/ffmpeg.*; do
    [ -e "$pid_file" ] || continue
    read_file "$pid_file"
    kill "$text" 2>/dev/null
  done
  wait
  # Each lock held, with what ffmpeg made in it. A file whose rename was
  # under way is there, or not, whole: the summary says which.
  for lock_file in "$work"/lock.*; do
    [ -e "$lock_file" ] || continue
    n=${lock_file##*.}
    read_file "$lock_file"
    if [ -e "$work/renaming.$n" ] && [ ! -e "$text/part.3gp" ]; then
      printf 'converted\n' >"$work/outcome.$n"
    fi
    rm -rf -- "$text"
  done
  $progress && clear_progress
  [ "$jobs" -eq 1 ] || print_finished
  summary
}
# note_header: the header of this run's part of the log, which a dry run
# has only on the screen with --verbose.
note_header() {
  $dry_run && ! $verbose && return
  note '' "== $me, $(date '+%Y-%m-%d %H:%M:%S %z')" "command: $command_line" \
    "trelvik: $(command -v trelvik)"
  for tool in ffprobe ffmpeg; do
    command -v "$tool" >/dev/null 2>&1 &&
      note "$tool: $(command -v "$tool"), $("$tool" -version 2>/dev/null | head -n 1)"
  done
  note ''
}

# wait_for_jobs: with --jobs, waits for the last of them, printing the
# lines of each as it is done.
wait_for_jobs() {
  [ "$jobs" -gt 1 ] || return 0
  while jobs_running; do
    sleep 0.2 2>/dev/null || sleep 1
    show_jobs_progress
    print_finished
  done
  wait
  print_finished
  $progress && clear_progress
}

main() {
  quote_words "$0" "$@"
  command_line=$quoted
  parse_options "$@"
  eval "set -- $crops"
  check_setup
  choose_codecs
  # A progress line only on a terminal; a log gets none.
  progress=false
  [ -t 1 ] && progress=true
  open_log
  host=$(uname -n)
  work=$(mktemp -d) || exit 2
  jobs_started=  # the process IDs of the jobs under way, with --jobs
  interrupted=false
  trap 'rm -rf -- "$work"' EXIT
  trap 'interrupt 130' INT
  trap 'interrupt 143' TERM
  trap 'interrupt 129' HUP

  printf 'RIFF0000AVI LIST%048dAAAAAAAA' 0 >"$work/crops.avi"
  if ! ask_reference_crops "$@"; then
    complain "trelvik does not say which crops it takes from: $*"
    exit 2
  fi
  note_header
  # Two walks of the same folders: one to count the inputs, one to convert
  # them, so that each is numbered [i/N] as it starts.
  counting=true index=0 titles=0
  walk "$in_dir" "$@"
  total=$index
  counting=false index=0 printed=0
  run_started=$(date +%s)
  walk "$in_dir" "$@"
  wait_for_jobs
  summary
}

main "$@"
