# Sourced by the checks that count the read requests on the input
# (check-syscalls.sh natively, check-read-calls.sh under Wine): every kind of
# disk file, with the number of reads that a run makes on it. The window is
# one read; a file that ends before the run has what it needs takes one more,
# which finds the end, since the end that a read meets is never taken for
# the file's last word (the file may still be growing).
#
# read_ahead_cases DATA_DIR: makes the cut files in $work and prints one case
# a line: PATH READS [ARGS...].
read_ahead_cases() {
  cut_from() {  # cut_from FIXTURE BYTES NAME: the first BYTES of FIXTURE
    head -c "$2" "$1/$3" >"$work/$4"
  }
  : >"$work/empty.avi"
  cut_from "$1" 15 avi-mjpeg-320x240.avi avi-15-bytes.avi
  cut_from "$1" 69 avi-mjpeg-320x240.avi avi-69-bytes.avi
  # The audio-only stream holds no sequence header in its first 16,000
  # bytes: cut at 15,999 it ends inside the scan; with a sequence header
  # code written at 15,996, it ends inside the size bytes after it.
  cut_from "$1" 15999 mpeg1-audio-only.mpg mpeg-15999-bytes.mpg
  cut_from "$1" 15996 mpeg1-audio-only.mpg mpeg-16002-bytes.mpg
  printf '\000\000\001\263\026\001' >>"$work/mpeg-16002-bytes.mpg"
  cat <<CASES
$1/mpeg1-audio-only.mpg 1
$1/dv-720x576.avi 1 -ct8 -cb8
$1/avi-mjpeg-320x240.avi 1 -ct8 -cb8
$1/mpeg2-720x576.mpg 1
$work/empty.avi 1
$work/avi-15-bytes.avi 2
$work/avi-69-bytes.avi 2
$work/mpeg-15999-bytes.mpg 2
$work/mpeg-16002-bytes.mpg 2
CASES
}
