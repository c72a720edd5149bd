// End-to-end cases: the built trelvik run on small hand-built files and on
// odd inputs and outputs, with its whole standard output and its exit code
// compared byte for byte. Each case opens with one line saying what it shows;
// the harness (e2e_harness.h) runs them on the native build and under Wine
// (wine_test.cc holds what only the Windows programs have).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "fixtures.h"

namespace trelvik::tests {
namespace {

using namespace std::string_literals;

// Defined at namespace scope ahead of kCases, which uses it: such objects in one file are
// initialised in the order written, so the table finds it already built.
const std::string kMpegCode = SequenceHeaderCode();

// A completed run exits with its calculated size, a file that cannot be opened or sized exits with
// 0, and any other run exits with the number of the stop that ended it: 640x360 gives 360 * 176 /
// 640 = 99, which rounds to 100 and exits with 100 like a short read. The MPEG size bytes 0x2D
// 0x01 0xE0 hold the 12-bit width 0x2D0 = 720 and height 0x1E0 = 480. AVI width 65856 is 0x10140,
// whose low half is 320. Exits 28, 32, 29 and 5 are Linux's ENOSPC, EPIPE, ESPIPE and EIO.
const Case kCases[] = {
    // The exit-code table, one row at a time.
    {.shows = "No argument: the banner, the usage and 0.",
     .name = "NoArgument",
     .out = kBanner + kUsage,
     .exit_code = 0},
    {.shows = "The typical run on the sample that the repository ships.",
     .name = "TypicalRunOnTheSample",
     .files = {{"sample.avi", ReadFile(SamplePath())}},
     .args = {"sample.avi", "-ct8", "-cb8"},
     .out = kBanner + Opened("sample.avi") + kAvi +
            Result("320x240", "Top=8 Bottom=8 Left=0 Right=0", 123, 124),
     .exit_code = 124},
    {.shows = "A missing file cannot be opened; its name is not printed.",
     .name = "MissingFile",
     .args = {"missing.avi"},
     .out = kBanner + kCannotOpen,
     .exit_code = 0},
    {.shows = "A directory is refused like a missing file.",
     .name = "Directory",
     .files = {{"folder", "", File::Kind::kDirectory}},
     .args = {"folder"},
     .out = kBanner + kCannotOpen,
     .exit_code = 0},
    {.shows = "An empty first argument names no file.",
     .name = "EmptyName",
     .args = {""},
     .out = kBanner + kCannotOpen,
     .exit_code = 0,
     .host = Host::kPosix},
    {.shows = "A crop option first is taken as the file name.",
     .name = "CropOptionFirst",
     .files = {{"in.avi", AviFile(320, 240)}},
     .args = {"-ct8", "in.avi"},
     .out = kBanner + kCannotOpen,
     .exit_code = 0},
    {.shows = "A zero width is the foreseen read error, right after the sniff.",
     .name = "ZeroWidth",
     .files = {{"in.avi", AviFile(0x10000, 240)}},
     .args = {"in.avi"},
     .out = kBanner + Opened("in.avi") + kAvi + kCannotRead,
     .exit_code = 0},
    {.shows = "A completed run whose vertical size is 0 also exits with 0.",
     .name = "VerticalSizeZero",
     .files = {{"in.avi", AviFile(320, 8)}},
     .args = {"in.avi", "-ct7"},
     .out = kBanner + Opened("in.avi") + kAvi +
            Result("320x8", "Top=7 Bottom=0 Left=0 Right=0", 0, 0),
     .exit_code = 0},
    {.shows = "A vertical size of 100 exits with 100, like a short read.",
     .name = "VerticalSize100",
     .files = {{"in.avi", AviFile(640, 360)}},
     .args = {"in.avi"},
     .out = kBanner + Opened("in.avi") + kAvi +
            Result("640x360", kNoCrops, 99, 100),
     .exit_code = 100},
    {.shows = "An empty file stops in the sniff with 100.",
     .name = "EmptyFile",
     .files = {{"in.avi", ""}},
     .args = {"in.avi"},
     .out = kBanner + Opened("in.avi") + Report(100),
     .exit_code = 100},
    {.shows = "A cropped width of 0 with some height left stops with 200.",
     .name = "DivisionByZero",
     .files = {{"in.avi", AviFile(320, 240)}},
     .args = {"in.avi", "-cl160", "-cr160"},
     .out = kBanner + Opened("in.avi") + kAvi + Resolution("320x240") +
            Cropping("Top=0 Bottom=0 Left=160 Right=160") + Report(200),
     .exit_code = 200},
    {.shows = "A cropped width and height of 0 stop with 207.",
     .name = "InvalidOperation",
     .files = {{"in.avi", AviFile(320, 240)}},
     .args = {"in.avi", "-ct240", "-cl320"},
     .out = kBanner + Opened("in.avi") + kAvi + Resolution("320x240") +
            Cropping("Top=240 Bottom=0 Left=320 Right=0") + Report(207),
     .exit_code = 207},
    // The sniff's three outcomes and the AVI reader's edges.
    {.shows = "A file of 15 bytes stops before any format line.",
     .name = "FifteenBytes",
     .files = {{"in.avi", "RIFF\0\0\0\0AVI LIS"s}},
     .args = {"in.avi"},
     .out = kBanner + Opened("in.avi") + Report(100),
     .exit_code = 100},
    {.shows =
         "16 bytes with AVI LIST are AVI; the size read then stops with 100.",
     .name = "SixteenBytesOfAvi",
     .files = {{"in.avi", "RIFF\0\0\0\0AVI LIST"s}},
     .args = {"in.avi"},
     .out = kBanner + Opened("in.avi") + kAvi + Report(100),
     .exit_code = 100},
    {.shows = "An AVI header cut at 64 bytes stops at the read of byte 64.",
     .name = "AviOf64Bytes",
     .files = {{"in.avi", AviFile(320, 240).substr(0, 64)}},
     .args = {"in.avi"},
     .out = kBanner + Opened("in.avi") + kAvi + Report(100),
     .exit_code = 100},
    {.shows = "An AVI header cut at 69 bytes stops at the read of byte 69.",
     .name = "AviOf69Bytes",
     .files = {{"in.avi", AviFile(320, 240).substr(0, 69)}},
     .args = {"in.avi"},
     .out = kBanner + Opened("in.avi") + kAvi + Report(100),
     .exit_code = 100},
    {.shows = "70 bytes are all the AVI reader needs.",
     .name = "AviOf70Bytes",
     .files = {{"in.avi", AviFile(320, 240).substr(0, 70)}},
     .args = {"in.avi"},
     .out = kBanner + Opened("in.avi") + kAvi +
            Result("320x240", kNoCrops, 132, 132),
     .exit_code = 132},
    {.shows = "The upper halves of dwWidth and dwHeight are not read.",
     .name = "AviUpperHalvesIgnored",
     .files = {{"in.avi", AviFile(65856, 0x7FFF00F0)}},
     .args = {"in.avi"},
     .out = kBanner + Opened("in.avi") + kAvi +
            Result("320x240", kNoCrops, 132, 132),
     .exit_code = 132},
    {.shows = "Unrecognised content is announced and read as AVI all the same.",
     .name = "UnrecognisedReadAsAvi",
     .files = {{"in.bin", Put(AviFile(720, 576), 8, "avi list")}},
     .args = {"in.bin"},
     .out = kBanner + Opened("in.bin") + kUnknown +
            Result("720x576", kNoCrops, 140, 140),
     .exit_code = 140},
    {.shows = "A video elementary stream is no program stream: read as AVI, no "
              "size.",
     .name = "ElementaryStream",
     .files = {{"in.m1v", Put(MpegStream(352, 240, 0), 200, "")}},
     .args = {"in.m1v"},
     .out = kBanner + Opened("in.m1v") + kUnknown + kCannotRead,
     .exit_code = 0},
    // The MPEG reader's edges.
    {.shows = "A program stream of 352x240.",
     .name = "Mpeg352x240",
     .files = {{"in.mpg", MpegStream(352, 240)}},
     .args = {"in.mpg"},
     .out = kBanner + Opened("in.mpg") + kMpg +
            Result("352x240", kNoCrops, 120, 120),
     .exit_code = 120},
    {.shows = "A program stream of 720x576 with all four crops.",
     .name = "Mpeg720x576Cropped",
     .files = {{"in.mpg", MpegStream(720, 576)}},
     .args = {"in.mpg", "-ct16", "-cb16", "-cl8", "-cr8"},
     .out = kBanner + Opened("in.mpg") + kMpg +
            Result("720x576", "Top=16 Bottom=16 Left=8 Right=8", 136, 136),
     .exit_code = 136},
    {.shows = "A sequence header at 15996 to 15999 is the last one found.",
     .name = "MpegLastCodeFound",
     .files = {{"in.mpg", ZeroStream(16100, 15996,
                                     kMpegCode + Bytes({0x2D, 0x01, 0xE0}))}},
     .args = {"in.mpg"},
     .out = kBanner + Opened("in.mpg") + kMpg +
            Result("720x480", kNoCrops, 117, 116),
     .exit_code = 116},
    {.shows = "No sequence header before 16000: no size, whatever follows the "
              "limit.",
     .name = "MpegNoCodeBeforeTheLimit",
     .files = {{"in.mpg", ZeroStream(16100, 15997,
                                     kMpegCode + Bytes({0x16, 0x00, 0xF0}))}},
     .args = {"in.mpg"},
     .out = kBanner + Opened("in.mpg") + kMpg + kCannotRead,
     .exit_code = 0},
    {.shows =
         "A stream that ends before 16000 without a sequence header stops with "
         "100.",
     .name = "MpegShortWithoutCode",
     .files = {{"in.mpg", ZeroStream(15999, 0, "")}},
     .args = {"in.mpg"},
     .out = kBanner + Opened("in.mpg") + kMpg + Report(100),
     .exit_code = 100},
    {.shows = "A sequence header code followed by two bytes stops with 100.",
     .name = "MpegCodeThenTwoBytes",
     .files = {{"in.mpg",
                ZeroStream(106, 100, kMpegCode + Bytes({0x16, 0x00}))}},
     .args = {"in.mpg"},
     .out = kBanner + Opened("in.mpg") + kMpg + Report(100),
     .exit_code = 100},
    // Names and numbers as they stand.
    {.shows = "A name with blanks is printed as given, between its own quotes.",
     .name = "NameWithBlanks",
     .files = {{"my video.avi", AviFile(176, 144)}},
     .args = {"my video.avi"},
     .out = kBanner + Opened("my video.avi") + kAvi +
            Result("176x144", kNoCrops, 144, 144),
     .exit_code = 144},
    {.shows = "Five-digit sizes and crops; a large raw size is capped at 144.",
     .name = "LargestNumbers",
     .files = {{"in.avi", AviFile(65535, 65535)}},
     .args = {"in.avi", "-cl65534"},
     .out =
         kBanner + Opened("in.avi") + kAvi +
         Result("65535x65535", "Top=0 Bottom=0 Left=65534 Right=0", 65360, 144),
     .exit_code = 144},
    {.shows =
         "The crop scan: later wins, upper case and misplaced options do not "
         "count.",
     .name = "CropScan",
     .files = {{"in.avi", AviFile(320, 240)}},
     .args = {"in.avi", "-cl10", "-cr6", "-cl12", "-CT8", "-ct-8", "-cb4",
              "x-cb4"},
     .out = kBanner + Opened("in.avi") + kAvi +
            Result("320x240", "Top=65528 Bottom=0 Left=12 Right=6", 27488, 144),
     .exit_code = 144},
    {.shows = "Hexadecimal amounts of more than 8 significant digits are 0.",
     .name = "HexadecimalDigitLimit",
     .files = {{"in.avi", AviFile(320, 240)}},
     .args = {"in.avi", "-ct$10000000F", "-cb$100000001", "-cl$0000000A"},
     .out = kBanner + Opened("in.avi") + kAvi +
            Result("320x240", "Top=0 Bottom=0 Left=10 Right=0", 136, 136),
     .exit_code = 136},

    // Where the standard output goes.
    {.shows = "A regular file gets exactly the bytes a pipe gets.",
     .name = "OutputToFile",
     .files = {{"in.avi", AviFile(320, 240)}},
     .args = {"in.avi", "-ct8", "-cb8"},
     .out = TypicalRun(),
     .exit_code = 124,
     .output = Output::kFile},
    {.shows = "A character device that takes everything: the run completes.",
     .name = "OutputToDevNull",
     .files = {{"in.avi", AviFile(320, 240)}},
     .args = {"in.avi", "-ct8", "-cb8"},
     .out = "",
     .exit_code = 124,
     .output = Output::kDevNull},
    {.shows = "A device whose writes fail stops at the first line with ENOSPC.",
     .name = "OutputToDevFull",
     .files = {{"in.avi", AviFile(320, 240)}},
     .args = {"in.avi"},
     .out = "",
     .exit_code = 28,
     .output = Output::kDevFull,
     .host = Host::kPosix},
    {.shows = "A device whose writes fail stops at the first line with "
              "ERROR_DISK_FULL.",
     .name = "OutputToFullDevice",
     .files = {{"in.avi", AviFile(320, 240)}},
     .args = {"in.avi"},
     .out = "",
     .exit_code = 112,
     .output = Output::kDevFull,
     .host = Host::kWindows},
    {.shows = "No standard output at all stops at the first line with 105.",
     .name = "OutputClosed",
     .files = {{"in.avi", AviFile(320, 240)}},
     .args = {"in.avi"},
     .out = "",
     .exit_code = 105,
     .output = Output::kClosed},
    {.shows =
         "A pipe nobody reads: the last write-out fails quietly, no signal.",
     .name = "OutputToBrokenPipe",
     .files = {{"in.avi", AviFile(320, 240)}},
     .args = {"in.avi", "-ct8", "-cb8"},
     .out = "",
     .exit_code = 124,
     .output = Output::kBrokenPipe},
    // Windows takes no name this long, so these two are POSIX's.
    {.shows = "A pipe nobody reads, filled mid-run: the line's check stops "
              "with EPIPE.",
     .name = "BrokenPipeFilledMidRun",
     .files = {{LongName(), AviFile(320, 240)}},
     .args = {LongName()},
     .out = "",
     .exit_code = 32,
     .output = Output::kBrokenPipe,
     .host = Host::kPosix},
    {.shows = "Lines written out before a stop all come before its report.",
     .name = "LinesWrittenOutBeforeAStop",
     .files = {{LongName(), "RIFF\0\0\0\0AVI LIST"s}},
     .args = {LongName()},
     .out = kBanner + Opened(LongName()) + kAvi + Report(100),
     .exit_code = 100,
     .host = Host::kPosix},
    {.shows = "A file-size limit (ulimit -f 0) is a failed write, no signal: "
              "the final write-out fails quietly.",
     .name = "OutputOverFileSizeLimit",
     .files = {{"in.avi", AviFile(320, 240)}},
     .args = {"in.avi", "-ct8", "-cb8"},
     .out = "",
     .exit_code = 124,
     .output = Output::kFileOverSizeLimit,
     .host = Host::kPosix},

    // Inputs that are no ordinary file.
    {.shows = "A read-only file opens like any other.",
     .name = "ReadOnlyFile",
     .files = {{"in.avi", AviFile(320, 240), File::Kind::kReadOnly}},
     .args = {"in.avi", "-ct8", "-cb8"},
     .out = TypicalRun(),
     .exit_code = 124},
    {.shows = "A file without read permission cannot be opened.",
     .name = "UnreadableFile",
     .files = {{"in.avi", AviFile(320, 240), File::Kind::kUnreadable}},
     .args = {"in.avi"},
     .out = kBanner + kCannotOpen,
     .exit_code = 0},
    {.shows = "A FIFO without a writer does not hang: it cannot seek (ESPIPE).",
     .name = "Fifo",
     .files = {{"fifo", "", File::Kind::kFifo}},
     .args = {"fifo"},
     .out = kBanner + Opened("fifo") + Report(29),
     .exit_code = 29,
     .host = Host::kPosix},
    // Linux refuses to read the unmapped page at address 0 of a process.
    {.shows =
         "A read that the system refuses stops with its error number (EIO).",
     .name = "ReadRefused",
     .args = {"/proc/self/mem"},
     .out = kBanner + Opened("/proc/self/mem") + Report(5),
     .exit_code = 5,
     .host = Host::kPosix},
    // The Windows command line, cut by the program itself.
    {.shows =
         "A quoted name with blanks is printed without the quotes it came in.",
     .name = "QuotedNameWithBlanks",
     .files = {{"my video.avi", AviFile(320, 240)}},
     .out = kBanner + Opened("my video.avi") + kAvi +
            Result("320x240", "Top=8 Bottom=8 Left=0 Right=0", 123, 124),
     .exit_code = 124,
     .host = Host::kWindows,
     .command_line = "trelvik.exe \"my video.avi\" -ct8 -cb8"},
    {.shows = "Empty quote pairs vanish, between arguments and inside them.",
     .name = "EmptyQuotePairs",
     .files = {{"in.avi", AviFile(320, 240)}},
     .out = TypicalRun(),
     .exit_code = 124,
     .host = Host::kWindows,
     .command_line = "trelvik.exe \"\" in.avi \"\" -ct\"\"8 \"-cb\"8"},
    {.shows =
         "A quoted crop amount may start with a blank; no escape character.",
     .name = "QuotedBlankInAmount",
     .files = {{"in.avi", AviFile(320, 240)}},
     .out = kBanner + Opened("in.avi") + kAvi +
            Result("320x240", "Top=8 Bottom=0 Left=0 Right=0", 127, 128),
     .exit_code = 128,
     .host = Host::kWindows,
     .command_line = "trelvik.exe\tin.avi \"-ct 8\" -cb\\\"8\""},
    {.shows = "A line of blanks and empty quote pairs after the name is no "
              "argument.",
     .name = "OnlyEmptyQuotePairs",
     .out = kBanner + kUsage,
     .exit_code = 0,
     .host = Host::kWindows,
     .command_line = "trelvik.exe \"\" \t \"\"  "},
};

// The fixture only carries the parameter; each Case becomes one test.
class EndToEnd : public ::testing::TestWithParam<Case> {};

TEST_P(EndToEnd, PrintsExactlyTheseBytesAndExitsWithThisCode) {
  ExpectCase(GetParam());
}

// Keeps the cases tagged kAny or this host's tag, so OutputToDevFull (28, ENOSPC) runs only
// natively and OutputToFullDevice (112, ERROR_DISK_FULL) only under Wine.
std::vector<Case> CasesForThisHost() {
  std::vector<Case> cases;
  for (const Case& c : kCases)
    if (c.host == Host::kAny || c.host == kThisHost) cases.push_back(c);
  return cases;
}

// Each test is named after its case's name, so names must be unique and made of letters and digits
// only; PrintTo in the harness shows the case's shows line rather than its bytes.
INSTANTIATE_TEST_SUITE_P(Cases, EndToEnd,
                         ::testing::ValuesIn(CasesForThisHost()),
                         [](const auto& test) { return test.param.name; });

// The case of that name; nullptr when the table has none.
const Case* Named(std::string_view name) {
  // A linear search that returns the first case of that name; the pointer points into kCases, so
  // it stays valid for the whole run.
  const auto found =
      std::find_if(std::begin(kCases), std::end(kCases),
                   [name](const Case& c) { return c.name == name; });
  return found == std::end(kCases) ? nullptr : found;
}

TEST(EndToEndStop, PrintsTheSameAddressOnEveryRun) {
  // EmptyFile ends with report 100 and so carries an address; the ASSERT ends the test instead of
  // dereferencing null if the case is renamed.
  const Case* short_read = Named("EmptyFile");
  ASSERT_NE(short_read, nullptr);
  // Each RunCase makes a fresh sandbox, so the two runs share nothing but the program.
  const RunResult first = RunCase(*short_read);
  const RunResult second = RunCase(*short_read);
  // The first run must fit the pattern, where each '?' accepts any digit; the exact comparison
  // next then requires those eight digits to be equal on both runs.
  EXPECT_TRUE(MatchesOutput(short_read->out, first.out)) << Visible(first.out);
  EXPECT_EQ(first.out, second.out);
}

// The error address tells where a run stopped: a file that ends at each of
// the places that read it stops each at an address of its own.
TEST(EndToEndStop, GivesEachReadingPlaceItsOwnAddress) {
  // Each entry is a file cut just before one place that reads it, so every run should stop with
  // 100 at that read.
  const std::string avi = AviFile(320, 240);
  const std::string mpg = MpegStream(352, 288, 100);  // code at 100 to 103
  // For the MPEG stream, 104 bytes end right after the code and leave the first of the three size
  // bytes missing; 105 bytes leave the second missing and 106 the third. The AVI cuts at 64 and 65
  // leave bytes 64 and 65 missing. Ten bytes fall short of the 16 that, as FifteenBytes and
  // SixteenBytesOfAvi show, the sniff needs.
  const struct {
    const char* place;
    std::string bytes;
  } places[] = {
      {"the sniff's block", avi.substr(0, 10)},
      {"the low byte of the AVI width", avi.substr(0, 64)},
      {"its high byte", avi.substr(0, 65)},
      {"the MPEG scan", mpg.substr(0, 50)},
      {"the first size byte after the code", mpg.substr(0, 104)},
      {"the second", mpg.substr(0, 105)},
      {"the third", mpg.substr(0, 106)},
  };
  std::vector<std::string> addresses;
  for (const auto& p : places) {
    SCOPED_TRACE(p.place);
    // RunCase uses neither out nor exit_code; they only complete the Case, and the checks below
    // take their place.
    const RunResult run = RunCase({.shows = p.place,
                                   .name = "place",
                                   .files = {{"in", p.bytes}},
                                   .args = {"in"},
                                   .out = "",
                                   .exit_code = 100});
    ASSERT_EQ(run.exit_code, 100) << Visible(run.out);
    const std::string report = Report(100);
    // Guards the substr below, which throws when its start passes the end of the string.
    ASSERT_GE(run.out.size(), report.size());
    const std::string last = run.out.substr(run.out.size() - report.size());
    ASSERT_TRUE(MatchesOutput(report, last)) << Visible(run.out);
    // The eight characters at offset 21 of the report line are taken as the address, the part that
    // Report fills with question marks.
    addresses.push_back(last.substr(21, 8));
    // Each new address is compared with every earlier one, so the seven places give 21 pairs in
    // all, and a failure names the earlier place it repeats.
    for (size_t i = 0; i + 1 < addresses.size(); ++i)
      EXPECT_NE(addresses[i], addresses.back())
          << "the same address as " << places[i].place;
  }
}

}  // namespace
}  // namespace trelvik::tests
