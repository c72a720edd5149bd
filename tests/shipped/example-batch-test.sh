#!/bin/sh
# Runs examples/convert-for-phone.bat under Wine's cmd with a trelvik.exe
# and stand-ins for ffmpeg.exe and ffprobe.exe (there is no Windows ffmpeg
# here): the ffprobe stand-in answers for each input what the real ffprobe
# said of it, and for each output what the ffmpeg stand-in wrote, which
# records its command line. Checks, as the shell script's tests do:
#   - the ffmpeg command line asked for each video: cropped by trelvik's
#     amounts, scaled to 176 by trelvik's height for square pixels and in
#     the shape of the cropped picture for the others, fitted between side
#     bands when narrower than 176:144, MPEG-4 held to level 3, the index
#     ahead of the picture, the sound kept; with --letterbox padded to
#     176x144, with --h263 the same as H.263 with AMR-NB or AAC;
#   - every file that cannot be converted listed at the end with the reason
#     and trelvik's line (a file it cannot open or read, with a stand-in for
#     trelvik.exe), and no file made for it; ffmpeg failing after writing,
#     ending with 0 on an unfinished file, or stopped by Ctrl-C: no NAME.3gp
#     and no partial file, and after Ctrl-C the summary and 130;
#   - names that cmd would take for commands (&, parentheses, ^, a name
#     outside the ANSI code page, fullwidth quotes), under any name of the
#     batch file's own and from inside the input folder, whose trelvik.bat,
#     .cmd and .com and ffmpeg.bat and .cmd must not run;
#   - the tools found beside the batch file; --dry-run without ffmpeg.exe;
#   - the nearest multiple of 4 where it computes a size; 15 frames a second
#     taken in the filters; interlaced pictures deinterlaced field by field
#     by their field order, progressive ones left alone; --autocrop;
#   - a second run skips what is up to date; --force, --recursive, DVD title
#     sets; an empty folder; wrong use;
#   - Ctrl-C as Windows delivers it to trelvik.exe, ffprobe.exe and
#     ffmpeg.exe, a crashed ffprobe.exe, lines printed ahead of trelvik's
#     banner; a drive's root; the start from Explorer; hidden and system
#     files; names outside the code page with a trelvik.exe without UTF-8;
#   - links and folders at the names it writes, two runs at once, a lock
#     held by another run or left by one that is gone;
#   - the batch lines of the Windows users' README.txt and the manual page,
#     run as they stand.
#
# Usage: example-batch-test.sh WINE PREFIX WINDOWS_BUILD SOURCE_DIR TRELVIK
# (TRELVIK: the native program, which gives the expected heights)
set -u
wine=$1
prefix=$2
windows_build=$3
source_dir=$4
trelvik=$5
data=$source_dir/tests/data

. "$source_dir/tests/support/shell-test.sh"
. "$source_dir/tests/shipped/example-inputs.sh"
windows() { printf 'Z:%s' "$1" | tr / '\\'; }

mkdir "$work/bin" "$work/in" "$work/stand-in" "$work/answers"
cp "$windows_build/trelvik.exe" "$windows_build/ffmpeg-stub/ffmpeg.exe" \
  "$windows_build/ffmpeg-stub/ffprobe.exe" "$work/bin/"
cp "$windows_build/trelvik-stub/trelvik.exe" "$work/stand-in/"
make_example_inputs "$data" "$work/in" "rock & roll (^ wow!).avi"
out="$work/out (x) & y"

# answer FILE...: what the real ffprobe says of each FILE, for the stand-in.
answer() {
  for file; do
    ffprobe -v error -select_streams v:0 \
      -show_entries stream=codec_name,width,height,sample_aspect_ratio,field_order:format=duration \
      -of default=noprint_wrappers=1 "file:$file" >"$work/answers/${file##*/}.probe" 2>/dev/null ||
      rm -f "$work/answers/${file##*/}.probe"
  done
}

WINEPREFIX=$prefix
WINEDEBUG=-all
WINEPATH=$(windows "$work/bin")
FFMPEG_STUB_LOG=$(windows "$work/ffmpeg.log")
FFPROBE_STUB_ANSWERS=$(windows "$work/answers")
export WINEPREFIX WINEDEBUG WINEPATH FFMPEG_STUB_LOG FFPROBE_STUB_ANSWERS
batch=$(windows "$source_dir/examples/convert-for-phone.bat")

# convert NAME [ARGUMENT...]: runs the batch file, its output (LF line ends)
# in $work/NAME.log, the part of the log that the run wrote in
# $work/NAME.run-log, and what ffmpeg.exe was asked in $work/NAME.ffmpeg, its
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
  for last; do :; done
  run_log=$(printf '%s' "$last" | sed 's|^Z:||; s|\\|/|g')/convert-for-phone.log
  logged=0
  [ ! -f "$run_log" ] || logged=$(wc -c <"$run_log")
  "$wine" cmd /c "$batch" "$@" >"$work/$name.log.crlf" 2>&1
  status=$?
  tr -d '\r' <"$work/$name.log.crlf" >"$work/$name.log"
  : >"$work/$name.run-log"
  [ ! -f "$run_log" ] || tail -c +"$((logged + 1))" "$run_log" | tr -d '\r' >"$work/$name.run-log"
  : >"$work/$name.ffmpeg"
  [ ! -f "$work/ffmpeg.log" ] || tr -d '\r' <"$work/ffmpeg.log" >"$work/$name.ffmpeg"
}

# asked LOG INPUT VF OUTPUT [OPTIONS]: whether ffmpeg.exe was asked to make
# OUTPUT (through part.3gp in the output's lock beside it) of INPUT (by its
# name, from its folder) with the filters VF (and OPTIONS), in the log LOG.
asked() {
  folder=$(windows "$(dirname "$4")")
  grep -F -- "-i \"file:${2##*/}\" " "$1" | grep -F -- "-vf \"$3\" " |
    grep -F -- "${5:-}" | grep -F -- "\"file:$folder\\.convert-for-phone-" | grep -qF -- '\part.3gp"'
}

# check_shape LOG INPUT T B L R: the picture that ffmpeg.exe was asked to
# make of INPUT has the displayed shape of INPUT cropped, within 3 %, fills
# 176 wide or 144 tall, and sits in a frame of 176x144 at most.
check_shape() {
  vf=$(grep -F -- "-i \"file:${2##*/}\" " "$1" | sed -n 's/.* -vf "\([^"]*\)" .*/\1/p')
  probe=$(tr '\n' ' ' <"$work/answers/${2##*/}.probe")
  verdict=$(echo "$vf|$probe|$3 $4 $5 $6" | awk -F'|' '{
      if (!match($1, /scale=[0-9]+:[0-9]+/)) { print "no scale in [" $1 "]"; exit }
      split(substr($1, RSTART + 6, RLENGTH - 6), s, ":")
      n = split($2, kv, " "); x = 1; y = 1
      for (i = 1; i <= n; i++) { split(kv[i], p, "=")
        if (p[1] == "width") w = p[2]; if (p[1] == "height") h = p[2]
        if (p[1] == "sample_aspect_ratio" && split(p[2], a, ":") == 2 && a[1] > 0) { x = a[1]; y = a[2] } }
      split($3, c, " ")
      want = (w - c[3] - c[4]) * x / ((h - c[1] - c[2]) * y); got = s[1] / s[2]
      if (s[1] > 176 || s[2] > 144 || (s[1] != 176 && s[2] != 144)) print "the picture is " s[1] "x" s[2]
      else if (s[1] < 176 && $1 !~ "pad=176:144:" (176 - s[1]) / 2 ":0:black") print "no side bands in [" $1 "]"
      else if (got / want > 1.03 || want / got > 1.03) printf "the picture is %sx%s, shape %.3f, not %.3f\n", s[1], s[2], got, want }')
  [ -z "$verdict" ] || error "${2##*/}: $verdict"
}

# check_screen_and_log NAME TOTAL LINE OPTIONS: what the run NAME put on the
# screen is, for each input, its number and quoted name and one result
# line, then the summary, which names the log; the run's part of the log
# holds a header (date, OPTIONS as given, the tools and their versions),
# each command run, trelvik's lines (LINE among them) and the same result
# lines.
check_screen_and_log() {
  awk -v total="$2" '
    /^$/ { exit (n == total && !odd) ? 0 : 1 }
    { if (!odd) { if ($0 !~ "^\\[" n + 1 "/" total "\\] \"") exit 1; n++ }
      else if ($0 !~ /^(--> "|refused: |up to date: "|would make ")/) exit 1
      odd = !odd }' "$work/$1.log" ||
    error "$1: the screen is not one line for each file after its number: $(head -n 6 "$work/$1.log")"
  ! grep -q '^Cropping: \|^> \|^Opened file ' "$work/$1.log" || error "$1: trelvik's lines or commands on the screen"
  tail -n 1 "$work/$1.log" | grep -qx 'Each step of each file is in ".*\\convert-for-phone.log".' ||
    error "$1: the summary does not name the log: $(tail -n 1 "$work/$1.log")"
  log=$work/$1.run-log
  grep -q '^== convert-for-phone.bat, ' "$log" && grep -qF "$4" "$log" &&
    grep -q '^trelvik: ".*trelvik.exe"$' "$log" && grep -q '^ffmpeg: ".*ffmpeg.exe", ffmpeg version stand-in$' "$log" ||
    error "$1: the log has no header with the date, the options and the tools"
  grep -qxF -- "$3" "$log" || error "$1: no line '$3' in the log"
  grep -q '^> ".*trelvik.exe" ' "$log" && grep -q '^> ".*ffprobe.exe" ' "$log" &&
    grep -q '^> ".*ffmpeg.exe" .* -f 3gp ' "$log" || error "$1: the log does not show the commands run"
  grep -E '^(--> |refused: |up to date: |\[)' "$work/$1.log" >"$work/screen-results"
  grep -E '^(--> |refused: |up to date: |\[)' "$log" | cmp -s - "$work/screen-results" ||
    error "$1: the log's result lines are not the screen's"
}

mpeg4='-c:v mpeg4 -b:v 256k -maxrate 300k -bufsize 400k -level 3 '
tail_options='-movflags +faststart -f 3gp '
answer "$work/in"/*
convert all -ct8 -cb8 '-cl$10' "$work/in" "$out"
[ "$status" -eq 1 ] || error "exit code $status, not 1 (some files failed)"
example_conversions "$work/in" >"$work/conversions"
while IFS= read -r name; do
  stem=${name%.*}
  "$trelvik" "$work/in/$name" -ct8 -cb8 '-cl$10' >/dev/null
  height=$?
  case $(ffprobe -v error -select_streams v:0 -show_entries stream=sample_aspect_ratio \
    -of csv=p=0 "$work/in/$name"),$name in
    *,portrait* | *,not-*) ;;
    1:1,* | N/A,* | 0:1,*)
      asked "$work/all.ffmpeg" "$work/in/$name" \
        "fps=15,crop=iw-16-0:ih-8-8:16:8,scale=176:$height,setsar=1" "$out/$stem.3gp" "$mpeg4" ||
        error "$name: ffmpeg was not asked for 176x$height, MPEG-4 level 3, into $stem.3gp"
      ;;
  esac
  check_shape "$work/all.ffmpeg" "$work/in/$name" 8 8 16 0
  grep -F -- "-i \"file:$name\" " "$work/all.ffmpeg" | grep -F -- "$tail_options" |
    grep -qF -- "-map 0:v:0 -map 0:a:0? " || error "$name: the sound, or the index ahead, not asked for"
  [ -f "$out/$stem.3gp" ] || error "$name: no $stem.3gp"
done <"$work/conversions"
check_no_stray_outputs "$out"
for name in not-avi-mp4-640x360.avi not-ps-elementary-stream-352x288.mpg \
  not-ps-transport-stream-352x288.mpg; do
  grep -qxF "$name" "$work/conversions" || error "$name was not converted"
  grep -qx "trelvik does not read this container (File format is not recognized! Parsing as AVI...): ffprobe sized it, [0-9]*x[0-9]*." \
    "$work/all.run-log" || error "no line in the log saying that ffprobe sized $name"
  grep -qx -- "--> \"${name%.*}.3gp\"  176x[0-9]*, .* picture (trelvik does not read this container: ffprobe sized it)" \
    "$work/all.log" || error "$name: its line does not say that ffprobe sized it"
done
bat_not_converted=$(printf '%s\n' "$EXAMPLE_NOT_CONVERTED" | sed \
  -e 's/^cut-short.avi|.*/cut-short.avi|ffprobe cannot read it/' \
  -e 's/^twice.mpg|.*/twice.mpg|"twice.3gp" is already the output of "twice.avi"/')
check_listed "$work/all.log" 'Not converted:' '"' "$bat_not_converted"
converted=$(wc -l <"$work/conversions")
total=$(example_input_count "$data" special)
grep -qxF "Converted $converted of $total files to \"$(windows "$out")\"." "$work/all.log" ||
  error "no 'Converted $converted of $total files' line"
check_screen_and_log all "$total" 'Cropping: Top=8 Bottom=8 Left=16 Right=0' \
  'options: "-ct8" "-cb8" "-cl$10" '
grep -qx -- '--> "portrait-352x576.3gp"  176x144, 0.60:1 picture 88x144 between black bands at its sides' \
  "$work/all.log" || error "no line for the portrait picture between side bands"
grep -qxF "The pixels are not square but wider than tall (64:45), so the picture is 176x100; trelvik's 176x140 is for square pixels." \
  "$work/all.run-log" || error "no line in the log for the 16:9 DVD's pixel shape"

# The same again: everything converted is up to date, and nothing else
# changed.
convert again -ct8 -cb8 '-cl$10' "$work/in" "$out"
[ "$status" -eq 1 ] || error "the second run: exit code $status, not 1"
[ ! -s "$work/again.ffmpeg" ] || error "the second run converted again: $(cat "$work/again.ffmpeg")"
grep -qx "Up to date already: $converted of $total files." "$work/again.log" ||
  error "the second run: not every file up to date: $(grep -c '^up to date' "$work/again.log")"
convert force --force -ct8 -cb8 '-cl$10' "$work/in" "$out"
[ "$(wc -l <"$work/force.ffmpeg")" -eq "$converted" ] || error "--force did not convert everything again"
convert crops -ct16 "$work/in" "$out"
[ "$(wc -l <"$work/crops.ffmpeg")" -eq "$converted" ] || error "other crops did not convert everything again"

# The dry run: the same heights and list, the same exit code, no ffmpeg.exe
# needed, no folder.
mkdir "$work/no-ffmpeg"
cp "$work/bin/trelvik.exe" "$work/bin/ffprobe.exe" "$work/no-ffmpeg/"
WINEPATH=$(windows "$work/no-ffmpeg")
convert dry --dry-run -ct8 -cb8 '-cl$10' "$work/in" "$work/dry-out"
WINEPATH=$(windows "$work/bin")
[ "$status" -eq 1 ] || error "--dry-run: exit code $status, not 1 as the real run"
[ ! -e "$work/dry-out" ] || error "--dry-run made its output folder"
while IFS= read -r name; do
  grep -qF "would make \"${name%.*}.3gp\"  " "$work/dry.log" ||
    error "--dry-run: no 'would make' line for $name"
done <"$work/conversions"
check_listed "$work/dry.log" 'Would not convert:' '"' "$bat_not_converted"

# --letterbox and --h263: 640x360 scales to 176x100, padded by 22 rows above
# and below; --h263 with AMR-NB where ffmpeg.exe has it, else AAC, saying so.
mkdir "$work/good"
cp "$data/avi-mpeg4-640x360.avi" "$work/good/"
answer "$work/good"/*
vf='fps=15,crop=iw-0-0:ih-0-0:0:0,scale=176:100,setsar=1,pad=176:144:0:22:black'
h263='-c:v h263 -b:v 40k -maxrate 48k -bufsize 64k '
for mode in letterbox:"$mpeg4" h263:"${h263}-c:a aac " h263-amr:"${h263}-c:a libopencore_amrnb -b:a 12.2k -ar 8000 -ac 1 "; do
  name=${mode%%:*}
  [ "$name" = h263-amr ] && FFMPEG_STUB_AMR=1 && export FFMPEG_STUB_AMR
  convert "$name" "--${name%-amr}" "$work/good" "$work/good-$name"
  unset FFMPEG_STUB_AMR
  [ "$status" -eq 0 ] || error "--$name: exit code $status, not 0"
  asked "$work/$name.ffmpeg" "$work/good/avi-mpeg4-640x360.avi" "$vf" \
    "$work/good-$name/avi-mpeg4-640x360.3gp" "${mode#*:}" ||
    error "--$name: ffmpeg was not asked for $vf with ${mode#*:}"
  grep -qxF -- '--> "avi-mpeg4-640x360.3gp"  176x144, 16:9 picture 176x100 letterboxed' "$work/$name.log" ||
    error "--$name: no line for the letterboxed picture"
  case $name in
    h263) grep -qx 'This ffmpeg has no AMR-NB encoder (libopencore_amrnb): the sound will be AAC.' \
      "$work/$name.log" || error "--h263: no line saying that the sound is AAC" ;;
  esac
done

# The reasons that need crops of their own (EXAMPLE_CROP_REASONS).
mkdir "$work/one"
cp "$data/avi-mjpeg-320x240.avi" "$work/one/"
answer "$work/one"/*
check_crop_reasons '"'

# Any argument that starts with -c goes to trelvik, which takes or refuses it.
convert shape -cx8 -ct8 "$work/one" "$work/shape-out"
[ "$status" -eq 0 ] && grep -qx 'Cropping: Top=8 Bottom=0 Left=0 Right=0' "$work/shape.run-log" ||
  error "-cx8 -ct8: exit code $status, $(grep '^Cropping\|^usage' "$work/shape.log" "$work/shape.run-log")"

# The nearest multiple of 4 where the batch file computes a size itself
# (EXAMPLE_NEAREST_SIZES), as dry runs.
check_nearest_sizes "$work/nearest" convert '"'

# --autocrop: the black bars of a letterboxed film that opens on a dark
# scene, from what the real ffmpeg's cropdetect says at each time asked:
# cropped to the film (176x76), and a crop option wins on its edge.
mkdir "$work/film"
make_letterboxed_film "$work/film/film.vob"
answer "$work/film"/*
for tenth in 1 3 5 7 9 11 13 15 17 19; do
  at=$(awk -v t="$tenth" 'BEGIN { printf "%.3f", 4 * t / 20 }')
  ffmpeg -nostdin -hide_banner -nostats -ss "$at" -i "$work/film/film.vob" -frames:v 4 -an \
    -vf cropdetect=round=2 -f null - 2>&1 |
    sed -n "s/.* w:\([0-9-]*\) h:\([0-9-]*\) x:\([0-9-]*\) y:\([0-9-]*\) .*/$at \1 \2 \3 \4/p" |
    tail -n 1
done >"$work/answers/film.vob.cropdetect"
convert autocrop --autocrop "$work/film" "$work/film-out"
[ "$status" -eq 0 ] || error "--autocrop: exit code $status, not 0"
grep -qx 'Cropping: Top=70 Bottom=70 Left=0 Right=0' "$work/autocrop.run-log" ||
  error "--autocrop: trelvik was not given the bars: $(grep '^Cropping' "$work/autocrop.run-log")"
asked "$work/autocrop.ffmpeg" "$work/film/film.vob" \
  "fps=15,crop=iw-0-0:ih-70-70:0:70,scale=176:76,setsar=1" "$work/film-out/film.3gp" ||
  error "--autocrop: ffmpeg was not asked for the film cropped to 176x76"
convert autocrop-top --autocrop -ct0 "$work/film" "$work/film-top"
grep -qx 'Cropping: Top=0 Bottom=70 Left=0 Right=0' "$work/autocrop-top.run-log" ||
  error "--autocrop -ct0: $(grep '^Cropping' "$work/autocrop-top.run-log")"

# An interlaced picture made a frame of each field, by the field order that
# ffprobe reports (DV bottom first, though ffprobe does not say so), before
# the 15 frames a second are taken; a progressive one left alone.
mkdir "$work/fields"
for order in tt bb tb bt progressive; do
  cp "$data/dvd-4x3-720x576.vob" "$work/fields/$order.vob"
done
cp "$data/dv-720x576.avi" "$work/fields/dv.avi"
answer "$work/fields"/*
for order in tt bb tb bt progressive; do
  sed "s/^field_order=.*/field_order=$order/" "$work/answers/$order.vob.probe" >"$work/probe"
  mv "$work/probe" "$work/answers/$order.vob.probe"
done
convert fields "$work/fields" "$work/fields-out"
[ "$status" -eq 0 ] || error "fields: exit code $status, not 0"
for case in tt.vob:tff bb.vob:bff tb.vob:bff bt.vob:tff dv.avi:bff progressive.vob:; do
  file=${case%:*}
  parity=${case#*:}
  vf=$(grep -F -- "-i \"file:$file\" " "$work/fields.ffmpeg" | sed -n 's/.* -vf "\([^"]*\)" .*/\1/p')
  case $parity:$vf in
    :fps=15,crop=*) ;;
    ?*:"bwdif=mode=send_field:parity=$parity:deint=all,fps=15,crop="*) ;;
    *) error "$file: the filters are [$vf]" ;;
  esac
done

# What only the stand-in trelvik.exe says: a file it cannot open, a read that
# fails, a run that ends without a word.
# And a trelvik.exe that cmd cannot start the first time (9009): it is asked
# again, and then reads a bad sector.
mkdir "$work/faults"
for name in bad-sector.avi unopenable.avi unknown.avi start-fails.avi; do
  cp "$data/avi-mjpeg-320x240.avi" "$work/faults/$name"
done
WINEPATH="$(windows "$work/stand-in");$(windows "$work/bin")"
TRELVIK_STUB_MARK=$(windows "$work/stub-started")
export TRELVIK_STUB_MARK
convert faults "$work/faults" "$work/faults-out"
WINEPATH=$(windows "$work/bin")
[ "$status" -eq 1 ] || error "the stand-in's faults: exit code $status, not 1"
check_listed "$work/faults.log" 'Not converted:' '"' "$STAND_IN_NOT_CONVERTED
start-fails.avi|trelvik could not read the file (system error 5) (trelvik: Runtime error   5 at 00001234)"

# ffmpeg.exe failing after it wrote, or ending with 0 on a file it could not
# finish: nothing is passed off as done. Then Ctrl-C: the summary, 130, and
# the files after it not tried.
mkdir "$work/ffmpeg-faults"
for name in a-cut-short b-unfinished c-fine d-interrupt e-later; do
  cp "$data/avi-mjpeg-320x240.avi" "$work/ffmpeg-faults/$name.avi"
done
answer "$work/ffmpeg-faults"/*
convert ffmpeg-faults "$work/ffmpeg-faults" "$work/ffmpeg-faults-out"
[ "$status" -eq 130 ] || error "ffmpeg stopped by Ctrl-C: exit code $status, not 130"
check_listed "$work/ffmpeg-faults.log" 'Not converted:' '"' 'a-cut-short.avi|ffmpeg failed (exit code 1)
b-unfinished.avi|ffmpeg did not finish the file
d-interrupt.avi|interrupted, nothing made'
grep -qx 'Interrupted: 1 of 5 files not tried.' "$work/ffmpeg-faults.log" ||
  error "after Ctrl-C: no line on the files not tried"
made=$(ls -A "$work/ffmpeg-faults-out" | grep -vx convert-for-phone.log | tr '\n' ' ')
[ "$made" = "c-fine.3gp " ] || error "ffmpeg's faults left [$made], not [c-fine.3gp ]"

# Ctrl-C reaches every program in the console: trelvik.exe or ffprobe.exe
# ended by Windows (0xC000013A), ffmpeg.exe after more than three presses
# (123), each stops the run as ffmpeg's 255 does: the summary, 130, the
# files after it not tried, no partial file or lock left. A crashed ffprobe
# is said to have crashed. trelvik's lines are found after its banner, what
# an AutoRun command printed ahead of them passed over.
for case in stop-trelvik:'2 trelvik-ctrl-c.avi':'1 autorun.avi' \
  stop-ffprobe:'2 ffprobe-ctrl-c.avi':'1 ffprobe-crash.avi' stop-ffmpeg:'1 ffmpeg-123.avi':; do
  run=${case%%:*}
  stopped=${case#*:}
  first=${stopped#*:}
  stopped=${stopped%%:*}
  mkdir "$work/$run"
  for name in "$first" "$stopped" '3 later.avi'; do
    [ -z "$name" ] || cp "$data/avi-mjpeg-320x240.avi" "$work/$run/$name"
  done
  answer "$work/$run"/*
  [ "$run" = stop-trelvik ] && WINEPATH="$(windows "$work/stand-in");$(windows "$work/bin")"
  convert "$run" "$work/$run" "$work/$run-out"
  WINEPATH=$(windows "$work/bin")
  [ "$status" -eq 130 ] || error "$run: exit code $status, not 130"
  grep -qx 'Interrupted: 1 of [23] files not tried.' "$work/$run.log" &&
    grep -qxF "  \"$stopped\": interrupted, nothing made" "$work/$run.log" ||
    error "$run: not stopped at $stopped: $(tr '\n' '|' <"$work/$run.log")"
  [ -z "$(find "$work/$run-out" -name '*later*' -o -name '.convert-for-phone*' -o -name 'part.3gp')" ] ||
    error "$run: left $(cd "$work/$run-out" && find . | tr '\n' ' ')"
done
# Ctrl-C while trelvik reads the batch file's own file, before the first.
WINEPATH="$(windows "$work/stand-in");$(windows "$work/bin")"
TRELVIK_STUB_CTRL_C=1
export TRELVIK_STUB_CTRL_C
convert stop-first "$work/stop-trelvik" "$work/stop-first-out"
unset TRELVIK_STUB_CTRL_C
WINEPATH=$(windows "$work/bin")
[ "$status" -eq 130 ] && grep -qx 'Interrupted before the first file.' "$work/stop-first.log" ||
  error "Ctrl-C before the first file: exit code $status, $(tr '\n' '|' <"$work/stop-first.log")"
grep -qx -- '--> "1 autorun.3gp"  176x132, 4:3 picture' "$work/stop-trelvik.log" ||
  error "the lines that AutoRun printed ahead of trelvik's were taken for trelvik's"
grep -qxF '  "1 ffprobe-crash.avi": ffprobe crashed (exit code -1073741819)' "$work/stop-ffprobe.log" ||
  error "a crashed ffprobe was not said to have crashed"

# The record that an output keeps of its source holds only ASCII: the size
# and the numbers of the time, not the time in the user's format, which may
# hold words of any language.
grep -q 'source [0-9]* [0-9.]*"' "$work/all.ffmpeg" &&
  ! grep -q 'source [^"]*[^ 0-9."]' "$work/all.ffmpeg" ||
  error "the record of the source holds more than sizes and digits: $(grep -o 'source [^"]*' "$work/all.ffmpeg" | head -n 1)"

# A drive's root given as E:\ is that root, not the folder cmd last used on
# the drive.
mkdir -p "$work/drive/sub"
cp "$data/avi-mjpeg-320x240.avi" "$work/drive/root.avi"
cp "$data/mpeg1-352x288.mpg" "$work/drive/sub/below.mpg"
answer "$work/drive"/*
rm -f "$prefix/dosdevices/e:"
ln -s "$work/drive" "$prefix/dosdevices/e:"
convert drive 'E:\' "$work/drive-out"
rm -f "$prefix/dosdevices/e:"
[ "$status" -eq 0 ] && [ -f "$work/drive-out/root.3gp" ] ||
  error "E:\\ as the input folder: exit code $status, $(tr '\n' '|' <"$work/drive.log")"

# Started from Explorer, as cmd /c ""BATCH" FOLDER": a folder dropped on it
# is converted into the folder phone inside it, and the window waits for a
# key at the end; a double-click with nothing dropped shows the usage and
# waits. From a console it never waits. Wine's cmd has no CMDCMDLINE, which
# is given as Windows' cmd gives it.
mkdir "$work/dropped"
cp "$data/avi-mjpeg-320x240.avi" "$work/dropped/clip.avi"
answer "$work/dropped"/*
for drop in "$(windows "$work/dropped")" ''; do
  CMDCMDLINE="C:\windows\system32\cmd.exe /c \"\"$batch\"${drop:+ $drop}\""
  export CMDCMDLINE
  # shellcheck disable=SC2086 # nothing, or one folder
  printf 'x\r\n' | "$wine" cmd /c "$batch" $drop >"$work/explorer.log.crlf" 2>&1
  status=$?
  unset CMDCMDLINE
  tr -d '\r' <"$work/explorer.log.crlf" >"$work/explorer.log"
  grep -qi 'press any key' "$work/explorer.log" || error "from Explorer (${drop:-nothing dropped}): no wait for a key"
  if [ -n "$drop" ]; then
    [ "$status" -eq 0 ] && [ -f "$work/dropped/phone/clip.3gp" ] ||
      error "a folder dropped on it: exit code $status, $(tr '\n' '|' <"$work/explorer.log")"
  else
    [ "$status" -eq 2 ] && grep -q '^Drop one folder of videos on this file' "$work/explorer.log" ||
      error "a double-click: exit code $status, $(tr '\n' '|' <"$work/explorer.log")"
  fi
done
grep -qi 'press any key' "$work/all.log" && error "run from a console, it waited for a key"

# Files with the hidden or the system attribute, which Windows' FOR passes
# over (Wine's counts a name that starts with a dot as hidden): converted
# like the others, each once.
mkdir "$work/hidden"
for name in .dot.avi h.avi s.avi plain.avi; do cp "$data/avi-mjpeg-320x240.avi" "$work/hidden/$name"; done
answer "$work/hidden"/* "$work/hidden/.dot.avi"
"$wine" cmd /c attrib +h "$(windows "$work/hidden/h.avi")" >/dev/null 2>&1
"$wine" cmd /c attrib +s "$(windows "$work/hidden/s.avi")" >/dev/null 2>&1
convert hidden "$work/hidden" "$work/hidden-out"
[ "$status" -eq 0 ] && grep -qx 'Converted 4 of 4 files to ".*".' "$work/hidden.log" &&
  [ "$(ls -A "$work/hidden-out" | tr '\n' ' ')" = ".dot.3gp convert-for-phone.log h.3gp plain.3gp s.3gp " ] ||
  error "hidden and system files: exit code $status, made $(ls -A "$work/hidden-out" | tr '\n' ' '), $(grep '^Converted' "$work/hidden.log")"

# Names that cmd takes for commands, from inside the input folder, whose
# look-alikes of the tools must not run, under another name of the batch
# file's own. ā is outside code page 1252, and fullwidth quotes would be
# best-fitted to quotation marks; trelvik.exe gets both names exactly,
# through its manifest's UTF-8, beside a.avi, which holds no video. (No %:
# Wine's cmd, unlike Windows's, expands % again in the value of a FOR
# variable.)
mkdir "$work/names" "$work/saved as"
for name in 'x&mkdir PWNED&rem .avi' 'x&mkdir PWNED&rem .mpg' 'y)&mkdir PWNED2&rem (.avi' \
  '100 (^_^) it'"'"'s; a=b, c.avi' 'ā.avi' 'a.avi＂ -cl300 ＂.vob'; do
  cp "$data/avi-mjpeg-320x240.avi" "$work/names/$name"
done
cp "$data/mpeg1-audio-only.mpg" "$work/names/a.avi"
for tool in trelvik.bat trelvik.cmd ffmpeg.bat ffmpeg.cmd ffprobe.bat; do
  printf '@mkdir "%s"\r\n' "$(windows "$work/ran-$tool")" >"$work/names/$tool"
done
cp "$data/avi-mjpeg-320x240.avi" "$work/names/trelvik.com"
answer "$work/names"/*
cp "$source_dir/examples/convert-for-phone.bat" "$work/saved as/convert-for-phone (1).bat"
# CALL: cmd /c would take the quotes around a first word with blanks off.
(cd "$work/names" && "$wine" cmd /c call "$(windows "$work/saved as/convert-for-phone (1).bat")" \
  "$(windows "$work/names")" "$(windows "$work/names-out")" >"$work/names.log.crlf" 2>&1)
status=$?
tr -d '\r' <"$work/names.log.crlf" >"$work/names.log"
[ "$status" -eq 1 ] || error "hostile names: exit code $status, not 1"
for made in "$work/names/PWNED" "$work/names/PWNED2" "$work/PWNED" "$source_dir/PWNED" \
  "$work/ran-trelvik.bat" "$work/ran-trelvik.cmd" "$work/ran-ffmpeg.bat" \
  "$work/ran-ffmpeg.cmd" "$work/ran-ffprobe.bat"; do
  [ ! -e "$made" ] || error "a name or a file in the input folder ran as a command: $made"
done
(cd "$work/names-out" && ls | grep -vx convert-for-phone.log | LC_ALL=C sort) >"$work/names-made"
printf '%s\n' '100 (^_^) it'"'"'s; a=b, c.3gp' 'x&mkdir PWNED&rem .3gp' 'y)&mkdir PWNED2&rem (.3gp' \
  'ā.3gp' 'a.avi＂ -cl300 ＂.3gp' | LC_ALL=C sort |
  cmp -s - "$work/names-made" || error "hostile names made [$(tr '\n' '|' <"$work/names-made")]"
grep -q '^== convert-for-phone (1).bat, ' "$work/names-out/convert-for-phone.log" ||
  error "the batch file's own name is not in its log"

# trelvik.exe without its manifest, as every Windows before 10 version 1903
# runs it: it opens neither name, never a.avi beside them, and both are
# refused, listed as names that the code page cannot show, never as a.avi.
mkdir "$work/ansi" "$work/ansi-bin"
cp "$windows_build/ansi/trelvik.exe" "$work/bin/ffmpeg.exe" "$work/bin/ffprobe.exe" "$work/ansi-bin/"
for name in 'ā.avi' 'a.avi＂ -cl300 ＂.vob' a.avi; do
  cp "$data/avi-mjpeg-320x240.avi" "$work/ansi/$name"
done
answer "$work/ansi"/*
WINEPATH=$(windows "$work/ansi-bin")
convert ansi "$work/ansi" "$work/ansi-out"
WINEPATH=$(windows "$work/bin")
[ "$status" -eq 1 ] || error "names outside the code page without UTF-8: exit code $status, not 1"
cannot_open="trelvik cannot open it by this name; names with characters outside this Windows's code page cannot be measured before Windows 10 version 1903 (trelvik: Error opening file!)"
for shown in a.avi 'a.avi -cl300 .vob'; do
  grep -qxF "  a file whose name this code page can only show as \"$shown\": $cannot_open" "$work/ansi.log" ||
    error "\"$shown\" without UTF-8: not refused as a name that trelvik cannot open, marked as shown in another code page"
done
[ "$(ls -A "$work/ansi-out" | tr '\n' ' ')" = "a.3gp convert-for-phone.log " ] ||
  error "names outside the code page without UTF-8 made: $(ls -A "$work/ansi-out" | tr '\n' ' ')"

# The tools beside the batch file, none on the PATH.
mkdir "$work/unpacked"
cp "$source_dir/examples/convert-for-phone.bat" "$work/bin/trelvik.exe" \
  "$work/bin/ffmpeg.exe" "$work/bin/ffprobe.exe" "$work/unpacked/"
WINEPATH="C:\\windows"
(cd "$work" && "$wine" cmd /c "$(windows "$work/unpacked/convert-for-phone.bat")" \
  "$(windows "$work/good")" "$(windows "$work/unpacked-out")" >"$work/unpacked.log" 2>&1)
status=$?
WINEPATH=$(windows "$work/bin")
[ "$status" -eq 0 ] && [ -f "$work/unpacked-out/avi-mpeg4-640x360.3gp" ] ||
  error "the tools beside the batch file: exit code $status; $(tr -d '\r' <"$work/unpacked.log")"

# --recursive mirrors the folders; a DVD's VIDEO_TS folder gives one file a
# title set, its VOBs joined, its menus left out.
dvd="$work/lib/films/Old DVD/VIDEO_TS"
mkdir -p "$dvd" "$work/lib/2004"
cp "$data/dvd-16x9-720x576.vob" "$dvd/VTS_01_1.VOB"
cp "$data/dvd-16x9-720x576.vob" "$dvd/VTS_01_2.VOB"
cp "$data/dvd-4x3-720x576.vob" "$dvd/VTS_02_1.VOB"
cp "$data/mpeg2-720x576.mpg" "$dvd/VIDEO_TS.VOB"
cp "$data/mpeg2-720x576.mpg" "$dvd/VTS_01_0.VOB"
cp "$data/dv-720x576.avi" "$work/lib/2004/tape 1.avi"
answer "$dvd"/* "$work/lib/2004"/*
convert tree --recursive "$work/lib" "$work/tree-out"
[ "$status" -eq 0 ] || error "--recursive: exit code $status, not 0"
(cd "$work/tree-out" && find . -type f ! -name convert-for-phone.log | sort) >"$work/tree-made"
printf '%s\n' "./2004/tape 1.3gp" "./films/Old DVD/VIDEO_TS/TITLE_01.3gp" \
  "./films/Old DVD/VIDEO_TS/TITLE_02.3gp" | cmp -s - "$work/tree-made" ||
  error "--recursive made [$(tr '\n' '|' <"$work/tree-made")]"
grep -qF -- '-i "concat:VTS_01_1.VOB|VTS_01_2.VOB" ' "$work/tree.ffmpeg" ||
  error "title set 1's VOBs were not joined"
grep -qx 'Converted 3 of 3 files and titles to ".*".' "$work/tree.log" ||
  error "--recursive: the summary: $(grep '^Converted' "$work/tree.log")"
convert flat "$work/lib" "$work/flat-out"
[ "$status" -eq 0 ] &&
  grep -qx 'No AVI or MPEG files in ".*", but its subfolders hold some: use --recursive.' "$work/flat.log" ||
  error "videos only in subfolders: exit code $status, or no hint of --recursive"
mkdir "$work/empty"
convert empty "$work/empty" "$work/empty-out"
[ "$status" -eq 0 ] && grep -qx 'No AVI or MPEG files in ".*".' "$work/empty.log" ||
  error "a folder without videos: exit code $status, or no line saying so"
convert dvd "$dvd" "$work/dvd-out"
grep -qx 'Converted 2 of 2 titles to ".*".' "$work/dvd.log" ||
  error "a VIDEO_TS folder: the titles are not counted as titles: $(grep '^Converted' "$work/dvd.log")"

# Links and folders at the names the batch file writes: nothing written
# through a link (a file link's target keeps its bytes), an output name
# taken by a folder or a link to one refused, the exit code 1; a title set
# without its first part listed; a link to a folder not followed by
# --recursive, so that a loop ends; an output cut short made again.
mkdir -p "$work/hostile/sub" "$work/hostile-out/folder.3gp" "$work/elsewhere"
for name in x folder linked; do cp "$data/avi-mjpeg-320x240.avi" "$work/hostile/$name.avi"; done
cp "$data/mpeg1-352x288.mpg" "$work/hostile/sub/clip.mpg"
ln -s . "$work/hostile/sub/loop"
printf 'keep\n' >"$work/v.txt"
ln -s ../v.txt "$work/hostile-out/.x.3gp.partial"
ln -s ../elsewhere "$work/hostile-out/linked.3gp"
answer "$work/hostile"/* "$work/hostile/sub"/*
convert hostile --recursive "$work/hostile" "$work/hostile-out"
[ "$status" -eq 1 ] || error "links and folders: exit code $status, not 1"
[ "$(cat "$work/v.txt")" = keep ] && [ -z "$(ls -A "$work/elsewhere")" ] &&
  [ -z "$(ls -A "$work/hostile-out/folder.3gp")" ] ||
  error "a file was written through a link or into a folder at an output name"
check_listed "$work/hostile.log" 'Not converted:' '"' 'folder.avi|its output name "folder.3gp" is taken by a folder
linked.avi|its output name "linked.3gp" is taken by a link'
[ -f "$work/hostile-out/x.3gp" ] && [ -f "$work/hostile-out/sub/clip.3gp" ] &&
  [ -z "$(find "$work/hostile-out" -name 'convert-for-phone-*' -o -name loop)" ] ||
  error "links and folders: made $(cd "$work/hostile-out" && find . | tr '\n' ' ')"
head -c 20 "$work/hostile-out/x.3gp" >"$work/cut" && cat "$work/cut" >"$work/hostile-out/x.3gp"
convert cut "$work/hostile" "$work/hostile-out"
grep -qx -- '--> "x.3gp"  .*' "$work/cut.log" || error "an output cut short was not made again"
mkdir -p "$work/lone/VIDEO_TS"
cp "$data/dvd-4x3-720x576.vob" "$work/lone/VIDEO_TS/VTS_02_2.VOB"
cp "$data/mpeg2-720x576.mpg" "$work/lone/VIDEO_TS/VIDEO_TS.VOB"
convert lone "$work/lone/VIDEO_TS" "$work/lone-out"
[ "$status" -eq 1 ] || error "a title set without its first part: exit code $status, not 1"
check_listed "$work/lone.log" 'Not converted:' '"' 'VTS_02_2.VOB|part of title set 02, whose first part VTS_02_1.VOB is missing'

# Runs at once over the same folders: between them each file converted
# once and whole, and what a run did not convert another had made or was
# converting. A lock held by a live run is respected and names it; one whose
# run is gone is taken over, and a link to a folder in it is not followed.
mkdir "$work/shared"
for n in 1 2 3 4; do cp "$data/avi-mjpeg-320x240.avi" "$work/shared/clip $n.avi"; done
answer "$work/shared"/*
FFMPEG_STUB_SLOW=1
export FFMPEG_STUB_SLOW
for round in 1 2 3; do
  rm -rf "$work/shared-out"
  for n in 1 2; do
    "$wine" cmd /c "$batch" "$(windows "$work/shared")" "$(windows "$work/shared-out")" \
      >"$work/shared.$n.crlf" 2>&1 &
  done
  wait
  cat "$work"/shared.*.crlf | tr -d '\r' >"$work/shared.log"
  [ "$(grep -c '^--> ' "$work/shared.log")" -eq 4 ] ||
    error "two runs at once (round $round) converted $(grep -c '^--> ' "$work/shared.log") files between them, not 4"
  for n in 1 2 3 4; do
    tr -d '\r' <"$work/shared-out/clip $n.3gp" 2>/dev/null | grep -qx 'height=132' ||
      error "two runs at once (round $round): clip $n.3gp is not whole"
  done
  [ "$(ls -A "$work/shared-out" | tr '\n' ' ')" = "clip 1.3gp clip 2.3gp clip 3.3gp clip 4.3gp convert-for-phone.log " ] ||
    error "two runs at once (round $round) left: $(ls -A "$work/shared-out" | tr '\n' ' ')"
  grep -v '^\[\|^--> \|^up to date: \|^refused: another run is converting it (.* on .*)$\|^  "clip [1-4].avi": another run is converting it' "$work/shared.log" |
    grep -v '^$\|^Converted \|^Up to date already\|^Not converted:\|^Each step' &&
    error "two runs at once (round $round): a line of another kind"
  [ "$(grep -c '^\[1/4\]' "$work/shared-out/convert-for-phone.log")" -eq 2 ] ||
    error "two runs at once (round $round): the log lacks a run's lines"
done
unset FFMPEG_STUB_SLOW
rm -rf "$work/shared-out"
locks=$work/shared-out/.convert-for-phone-locks
mkdir -p "$locks/clip 1.3gp" "$locks/clip 2.3gp" "$locks/clip 3.3gp"
printf 'someone on elsewhere\r\n' >"$locks/clip 1.3gp/owner"
printf 'someone on elsewhere\r\n' >"$locks/clip 3.3gp/owner"
mkdir "$work/kept"
printf 'keep\n' >"$work/kept/part.3gp"
ln -s ../../../kept "$locks/clip 3.3gp/123"
printf '@echo off\r\ncall :hold >"%s"\r\ngoto :eof\r\n:hold\r\necho someone on elsewhere\r\nping -n 11 127.0.0.1 >nul\r\n' \
  "$(windows "$locks/clip 2.3gp/owner")" >"$work/hold.bat"
"$wine" cmd /c "$(windows "$work/hold.bat")" &
sleep 2
convert locks "$work/shared" "$work/shared-out"
wait
[ "$status" -eq 1 ] || error "locks: exit code $status, not 1"
check_listed "$work/locks.log" 'Not converted:' '"' 'clip 2.avi|another run is converting it (someone on elsewhere)'
[ -f "$work/shared-out/clip 1.3gp" ] && [ -f "$work/shared-out/clip 3.3gp" ] ||
  error "an abandoned lock was not taken over: $(ls -A "$work/shared-out" | tr '\n' ' ')"
[ "$(cat "$work/kept/part.3gp")" = keep ] || error "a link in an abandoned lock was deleted through"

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
  "-CT8 $work/in $work/x" "$work/in $work/x $work/y" "--jobs 2 $work/in $work/x"; do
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
