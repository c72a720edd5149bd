// The native program run under strace with its system calls made to fail, one
// kind at a time: each case says which call fails, and the whole output and
// the exit code must be what the program's error handling says. The calls on
// the input and on the output are picked out by path (strace -P): the input's
// name, /dev/zero or /dev/null, or .stdout, the file that Output::kFile
// writes to; so a sanitizer's run time, which makes calls of its own, does not
// move the count.
//
// A seek or a position query of a regular file makes no system call (its
// start is read ahead), so those fail on /dev/zero, a device that is read one
// request per operation. The MPEG scan's position query is reached only on
// a seekable device that holds a program stream, which no file here can be;
// a unit test of the MPEG reader covers its failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_harness.h"
#include "fixtures.h"

namespace trelvik::tests {
namespace {

// strace options that make the calls on path fail as the injections say.
std::vector<std::string> OnPath(const std::string& path,
                                std::initializer_list<const char*> injections) {
  std::vector<std::string> options = {"-P", path};
  for (const char* injection : injections) {
    options.push_back("-e");
    options.push_back(std::string("inject=") + injection);
  }
  return options;
}

const std::vector<File> kAviInput = {{"in.avi", AviFile(320, 240)}};
const std::vector<std::string> kTypicalArgs = {"in.avi", "-ct8", "-cb8"};
const std::string kZeros = kBanner + Opened("/dev/zero");

const Case kFaults[] = {
    // The open of the input: any failure is the foreseen one.
    {.shows = "The open refused (EACCES): the file cannot be opened.",
     .name = "OpenRefused",
     .files = kAviInput,
     .args = kTypicalArgs,
     .out = kBanner + kCannotOpen,
     .exit_code = 0,
     .strace = OnPath("in.avi", {"openat:error=EACCES"})},
    {.shows = "No descriptor left (EMFILE): the file cannot be opened.",
     .name = "OpenOutOfDescriptors",
     .files = kAviInput,
     .args = kTypicalArgs,
     .out = kBanner + kCannotOpen,
     .exit_code = 0,
     .strace = OnPath("in.avi", {"openat:error=EMFILE"})},
    {.shows = "The fstat after the open fails: the file cannot be opened.",
     .name = "InputStatusFails",
     .files = kAviInput,
     .args = kTypicalArgs,
     .out = kBanner + kCannotOpen,
     .exit_code = 0,
     .strace = OnPath("in.avi", {"%fstat:error=EIO"})},
    {.shows = "Clearing O_NONBLOCK fails: a regular file reads the same.",
     .name = "NonBlockingFlagStays",
     .files = kAviInput,
     .args = kTypicalArgs,
     .out = TypicalRun(),
     .exit_code = 124,
     .strace = OnPath("in.avi", {"fcntl:error=EBADF"})},

    // The reads of the input, each a pread64 at a position: the window's
    // first, then each operation's own once the window's is refused. A failed
    // read-ahead is not reported: the read that needs the byte asks again
    // and meets the error there.
    {.shows = "The read-ahead fails once: the reads ask again and succeed.",
     .name = "ReadAheadFails",
     .files = kAviInput,
     .args = kTypicalArgs,
     .out = TypicalRun(),
     .exit_code = 124,
     .strace = OnPath("in.avi", {"pread64:error=EIO:when=1"})},
    {.shows = "The read of the probe fails (EIO): the stop with 5.",
     .name = "ProbeReadFails",
     .files = kAviInput,
     .args = kTypicalArgs,
     .out = kBanner + Opened("in.avi") + Report(5),
     .exit_code = 5,
     .strace = OnPath("in.avi", {"pread64:error=EIO"})},
    {.shows = "The read of an AVI size byte fails (EIO): the stop with 5.",
     .name = "AviByteReadFails",
     .files = kAviInput,
     .args = kTypicalArgs,
     .out = kBanner + Opened("in.avi") + kAvi + Report(5),
     .exit_code = 5,
     .strace = OnPath("in.avi", {"pread64:error=EIO:when=1..3+2"})},
    {.shows = "The read of a byte of the MPEG scan fails (EIO): the stop "
              "with 5.",
     .name = "ScanByteReadFails",
     .files = {{"in.mpg", MpegStream(352, 240)}},
     .args = {"in.mpg"},
     .out = kBanner + Opened("in.mpg") + kMpg + Report(5),
     .exit_code = 5,
     .strace = OnPath("in.mpg", {"pread64:error=EIO:when=1..51+50"})},
    {.shows = "An interrupted read-ahead (EINTR) is asked again.",
     .name = "ReadInterrupted",
     .files = kAviInput,
     .args = kTypicalArgs,
     .out = TypicalRun(),
     .exit_code = 124,
     .strace = OnPath("in.avi", {"pread64:error=EINTR:when=1"})},
    {.shows = "An interrupted read of a device (EINTR) is asked again: no "
              "read-ahead falls back for it.",
     .name = "DeviceReadInterrupted",
     .args = {"/dev/zero"},
     .out = kZeros + kUnknown + kCannotRead,
     .exit_code = 0,
     .strace = OnPath("/dev/zero", {"read:error=EINTR:when=1"})},
    {.shows = "An interrupted read past the window's bytes (EINTR) is asked "
              "again, and finds the end of a file cut inside the AVI header.",
     .name = "ReadAtInterrupted",
     .files = {{"in.avi", AviFile(320, 240).substr(0, 66)}},
     .args = kTypicalArgs,
     .out = kBanner + Opened("in.avi") + kAvi + Report(100),
     .exit_code = 100,
     .strace = OnPath("in.avi", {"pread64:error=EINTR:when=2"})},

    // The seeks, on a device.
    {.shows = "The sniff's seek fails (EIO): the stop with 5.",
     .name = "SniffSeekFails",
     .args = {"/dev/zero"},
     .out = kZeros + Report(5),
     .exit_code = 5,
     .strace = OnPath("/dev/zero", {"lseek:error=EIO:when=1"})},
    {.shows = "The seek to the width fails (EIO): the stop with 5.",
     .name = "WidthSeekFails",
     .args = {"/dev/zero"},
     .out = kZeros + kUnknown + Report(5),
     .exit_code = 5,
     .strace = OnPath("/dev/zero", {"lseek:error=EIO:when=2"})},
    {.shows = "The seek to the height fails (EIO): the stop with 5.",
     .name = "HeightSeekFails",
     .args = {"/dev/zero"},
     .out = kZeros + kUnknown + Report(5),
     .exit_code = 5,
     .strace = OnPath("/dev/zero", {"lseek:error=EIO:when=3"})},

    // The close of the input.
    {.shows = "A refused close (EIO) stops with 1 after the resolution line.",
     .name = "CloseRefused",
     .files = kAviInput,
     .args = kTypicalArgs,
     .out =
         kBanner + Opened("in.avi") + kAvi + Resolution("320x240") + Report(1),
     .exit_code = 1,
     .strace = OnPath("in.avi", {"close:error=EIO"})},

    // The standard output: a file, written out when the buffer is full and
    // at the end; a device, at every line end.
    {.shows = "Its fstat fails: unusable (105); the report still goes out.",
     .name = "OutputStatusFails",
     .files = kAviInput,
     .args = kTypicalArgs,
     .out = Report(105),
     .exit_code = 105,
     .output = Output::kFile,
     .strace = OnPath(".stdout", {"%fstat:error=EIO"})},
    {.shows = "The final write-out fails (EIO): that changes nothing.",
     .name = "FinalWriteOutFails",
     .files = kAviInput,
     .args = kTypicalArgs,
     .out = "",
     .exit_code = 124,
     .output = Output::kFile,
     .strace = OnPath(".stdout", {"write:error=EIO:when=1"})},
    {.shows = "The final write-out finds the disk full (ENOSPC): that changes "
              "nothing.",
     .name = "FinalWriteOutDiskFull",
     .files = kAviInput,
     .args = kTypicalArgs,
     .out = "",
     .exit_code = 124,
     .output = Output::kFile,
     .strace = OnPath(".stdout", {"write:error=ENOSPC:when=1"})},
    {.shows = "A write of a full buffer mid-line fails (EIO): that line's "
              "check stops with 5.",
     .name = "LineWriteFails",
     .files = {{LongName(), AviFile(320, 240)}},
     .args = {LongName()},
     .out = Report(5),
     .exit_code = 5,
     .output = Output::kFile,
     .strace = OnPath(".stdout", {"write:error=EIO:when=1"})},
    {.shows = "A write of a full buffer mid-line finds the disk full "
              "(ENOSPC): the stop with 28.",
     .name = "LineWriteDiskFull",
     .files = {{LongName(), AviFile(320, 240)}},
     .args = {LongName()},
     .out = Report(28),
     .exit_code = 28,
     .output = Output::kFile,
     .strace = OnPath(".stdout", {"write:error=ENOSPC:when=1"})},
    {.shows = "An interrupted write (EINTR) is asked again: every byte once.",
     .name = "WriteInterrupted",
     .files = kAviInput,
     .args = kTypicalArgs,
     .out = TypicalRun(),
     .exit_code = 124,
     .output = Output::kFile,
     .strace = OnPath(".stdout", {"write:error=EINTR:when=1"})},
    {.shows = "An interrupted line on a device (EINTR) is asked again: the "
              "run completes.",
     .name = "DeviceWriteInterrupted",
     .files = kAviInput,
     .args = kTypicalArgs,
     .out = "",
     .exit_code = 124,
     .output = Output::kDevNull,
     .strace = OnPath("/dev/null", {"write:error=EINTR:when=2"})},
    {.shows = "The line after a failed open is not checked: its failed "
              "write on a device still ends with 0.",
     .name = "CannotOpenLineWriteFails",
     .args = {"missing.avi"},
     .out = "",
     .exit_code = 0,
     .output = Output::kDevNull,
     .strace = OnPath("/dev/null", {"write:error=EIO:when=4"})},
    {.shows = "A short write (5 bytes stored) goes on with the rest, not "
              "again from the start.",
     .name = "ShortWrite",
     .files = kAviInput,
     .args = kTypicalArgs,
     .out = TypicalRun().substr(5),
     .exit_code = 124,
     .output = Output::kFile,
     .strace = OnPath(".stdout", {"write:retval=5:when=1"})},
};

class FaultInjection : public ::testing::TestWithParam<Case> {};

TEST_P(FaultInjection, EndsAsTheErrorHandlingSays) { ExpectCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(SystemCalls, FaultInjection,
                         ::testing::ValuesIn(kFaults),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace trelvik::tests
