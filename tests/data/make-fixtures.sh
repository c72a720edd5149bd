#!/bin/sh
# Writes the real-muxer fixtures of the end-to-end tests with Debian's ffmpeg:
# a few frames of a plain test picture each, in the containers and sizes that
# trelvik meets. The test suite only reads the files; run this again to make
# them anew (the bytes may differ with another ffmpeg, the sizes will not).
set -eu
cd "$(dirname "$0")"
command -v ffmpeg >/dev/null || { echo "make-fixtures.sh needs ffmpeg" >&2; exit 1; }

# make NAME WIDTHxHEIGHT FRAMES [ffmpeg output options...]: with $sound set
# to a codec, a tone of that codec beside the picture.
sound=
make() {
  name=$1 size=$2 frames=$3
  shift 3
  # shellcheck disable=SC2086 # the sound's options split into words.
  ffmpeg -nostdin -loglevel error -y -f lavfi \
    -i "color=c=0x336699:size=$size:rate=25" \
    ${sound:+-f lavfi -i sine=frequency=440:duration=1} -frames:v "$frames" \
    -map_metadata -1 -fflags +bitexact -flags:v +bitexact \
    ${sound:+-c:a $sound -shortest} "$@" "$name"
}

make avi-raw-176x144.avi 176x144 1 -c:v rawvideo -pix_fmt gray
make avi-mjpeg-320x240.avi 320x240 2 -c:v mjpeg -q:v 31
make avi-mpeg4-640x360.avi 640x360 3 -c:v mpeg4 -q:v 31
make avi-mpeg4-720x576.avi 720x576 3 -c:v mpeg4 -q:v 31
make avi-mjpeg-1280x720.avi 1280x720 1 -c:v mjpeg -q:v 31
make mpeg1-352x240.mpg 352x240 3 -c:v mpeg1video -q:v 31 -f mpeg
make mpeg1-352x288.mpg 352x288 3 -c:v mpeg1video -q:v 31 -f mpeg
make mpeg2-720x576.mpg 720x576 3 -c:v mpeg2video -q:v 31 -f vob
make mpeg2-720x480.mpg 720x480 3 -c:v mpeg2video -q:v 31 -f vob

# The pictures that the conversion scripts must keep in shape, whose pixels
# are not square: a DVD's 16:9 and 4:3 (720x576, 64:45 and 16:15), NTSC
# (720x480, 8:9), a VCD (352x288, MPEG-1's nearest to 12:11) and an SVCD
# (480x576, 8:5), two of them with sound; a DV camcorder's AVI (16:15, with
# its sound); a portrait picture with square pixels, narrower than 176:144.
sound=mp2
make dvd-16x9-720x576.vob 720x576 3 -c:v mpeg2video -q:v 31 -aspect 16:9 -f vob
sound=
make dvd-4x3-720x576.vob 720x576 3 -c:v mpeg2video -q:v 31 -aspect 4:3 -f vob
make ntsc-720x480.mpg 720x480 3 -r 30000/1001 -c:v mpeg2video -q:v 31 \
  -aspect 4:3 -f vob
make vcd-352x288.mpg 352x288 3 -c:v mpeg1video -q:v 31 -aspect 4:3 -f mpeg
make svcd-480x576.mpg 480x576 3 -c:v mpeg2video -q:v 31 -aspect 4:3 -f vob
sound=pcm_s16le
make dv-720x576.avi 720x576 2 -c:v dvvideo -pix_fmt yuv420p -aspect 4:3
sound=
make portrait-352x576.avi 352x576 2 -c:v mjpeg -q:v 31
# MPEG-4 video in a program stream: trelvik finds a meaningless frame size
# in it, which the scripts must refuse.
make mpeg4-in-ps-640x360.mpg 640x360 3 -c:v mpeg4 -q:v 31 -f mpeg

# A program stream with sound only: no sequence header anywhere, so the scan
# for one runs to its limit of 16000 bytes.
ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=frequency=440:duration=1" \
  -map_metadata -1 -fflags +bitexact -c:a mp2 -b:a 192k -f mpeg \
  mpeg1-audio-only.mpg

# Neither AVI nor a program stream, though named as if they were: trelvik
# reads them as AVI and prints a size from bytes that hold none, which the
# conversion scripts must not trust. The same MPEG-1 video in a transport
# stream and as a bare elementary stream, and MPEG-4 video in an MP4 file.
copy() {  # copy SOURCE NAME FORMAT
  ffmpeg -nostdin -loglevel error -y -i "$1" -c copy -map_metadata -1 \
    -fflags +bitexact -f "$3" "$2"
}
copy mpeg1-352x288.mpg not-ps-transport-stream-352x288.mpg mpegts
copy mpeg1-352x288.mpg not-ps-elementary-stream-352x288.mpg mpeg1video
copy avi-mpeg4-640x360.avi not-avi-mp4-640x360.avi mp4
