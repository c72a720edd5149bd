// trelvik on files written by a real muxer (Debian's ffmpeg; the files and
// the script that made them are in tests/data): AVI files with several codecs
// and sizes, MPEG-1 and MPEG-2 program streams, and files of other kinds
// named as if they were one of those, which are read as AVI. Each file is run
// whole, with and without crops, and then cut short at every length of its
// first few hundred bytes and at a sample of longer ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "container_model.h"
#include "e2e_harness.h"

namespace trelvik::testing {
namespace {

struct RealFile {
  const char* shows;
  const char* name;
  bool mpeg = false;     // a program stream, else AVI
  bool neither = false;  // neither AVI nor a program stream: read as AVI
  // The size the muxer was asked for; empty when the file holds no video.
  const char* resolution = "";
  int raw = 0;
  int calculated = 0;
  // One run with crops, and what it gives.
  std::vector<std::string> crops;
  const char* crop_line = "";
  int cropped_raw = 0;
  int cropped_calculated = 0;
};

const RealFile kRealFiles[] = {
    {.shows = "Raw video in AVI, 176x144: the screen size itself.",
     .name = "avi-raw-176x144.avi",
     .resolution = "176x144",
     .raw = 144,
     .calculated = 144,
     .crops = {"-ct8", "-cb8"},
     .crop_line = "Top=8 Bottom=8 Left=0 Right=0",
     .cropped_raw = 128,
     .cropped_calculated = 128},
    {.shows = "Motion JPEG in AVI, 320x240.",
     .name = "avi-mjpeg-320x240.avi",
     .resolution = "320x240",
     .raw = 132,
     .calculated = 132,
     .crops = {"-ct8", "-cb8"},
     .crop_line = "Top=8 Bottom=8 Left=0 Right=0",
     .cropped_raw = 123,
     .cropped_calculated = 124},
    {.shows = "MPEG-4 Visual in AVI, 640x360: halves round down.",
     .name = "avi-mpeg4-640x360.avi",
     .resolution = "640x360",
     .raw = 99,
     .calculated = 100,
     .crops = {"-ct8", "-cb8"},
     .crop_line = "Top=8 Bottom=8 Left=0 Right=0",
     .cropped_raw = 94,
     .cropped_calculated = 92},
    {.shows = "MPEG-4 Visual in AVI, 720x576, cropped on all four edges.",
     .name = "avi-mpeg4-720x576.avi",
     .resolution = "720x576",
     .raw = 140,
     .calculated = 140,
     .crops = {"-ct16", "-cb16", "-cl8", "-cr8"},
     .crop_line = "Top=16 Bottom=16 Left=8 Right=8",
     .cropped_raw = 136,
     .cropped_calculated = 136},
    {.shows = "Motion JPEG in AVI over 1000 wide, 1280x720.",
     .name = "avi-mjpeg-1280x720.avi",
     .resolution = "1280x720",
     .raw = 99,
     .calculated = 100,
     .crops = {"-cl160", "-cr160"},
     .crop_line = "Top=0 Bottom=0 Left=160 Right=160",
     .cropped_raw = 132,
     .cropped_calculated = 132},
    {.shows = "MPEG-1 program stream, 352x240.",
     .name = "mpeg1-352x240.mpg",
     .mpeg = true,
     .resolution = "352x240",
     .raw = 120,
     .calculated = 120,
     .crops = {"-ct8", "-cb8"},
     .crop_line = "Top=8 Bottom=8 Left=0 Right=0",
     .cropped_raw = 112,
     .cropped_calculated = 112},
    {.shows = "MPEG-1 program stream, 352x288; cropped, it is capped at 144.",
     .name = "mpeg1-352x288.mpg",
     .mpeg = true,
     .resolution = "352x288",
     .raw = 144,
     .calculated = 144,
     .crops = {"-cl16", "-cr16"},
     .crop_line = "Top=0 Bottom=0 Left=16 Right=16",
     .cropped_raw = 158,
     .cropped_calculated = 144},
    {.shows = "MPEG-2 program stream, 720x576.",
     .name = "mpeg2-720x576.mpg",
     .mpeg = true,
     .resolution = "720x576",
     .raw = 140,
     .calculated = 140,
     .crops = {"-cl8", "-cr8"},
     .crop_line = "Top=0 Bottom=0 Left=8 Right=8",
     .cropped_raw = 144,
     .cropped_calculated = 144},
    {.shows = "MPEG-2 program stream, 720x480.",
     .name = "mpeg2-720x480.mpg",
     .mpeg = true,
     .resolution = "720x480",
     .raw = 117,
     .calculated = 116,
     .crops = {"-ct8", "-cb8"},
     .crop_line = "Top=8 Bottom=8 Left=0 Right=0",
     .cropped_raw = 113,
     .cropped_calculated = 112},
    {.shows = "A transport stream named .mpg: its first bytes, read as the "
              "AVI header, give the largest size there is.",
     .name = "not-ps-transport-stream-352x288.mpg",
     .neither = true,
     .resolution = "65535x65535",
     .raw = 176,
     .calculated = 144,
     .crops = {"-ct8", "-cb8"},
     .crop_line = "Top=8 Bottom=8 Left=0 Right=0",
     .cropped_raw = 175,
     .cropped_calculated = 144},
    {.shows = "An MPEG-1 video elementary stream named .mpg: a size from the "
              "bytes of its sequence header and first picture.",
     .name = "not-ps-elementary-stream-352x288.mpg",
     .neither = true,
     .resolution = "35656x11810",
     .raw = 58,
     .calculated = 56,
     .crops = {"-ct8", "-cb8"},
     .crop_line = "Top=8 Bottom=8 Left=0 Right=0",
     .cropped_raw = 58,
     .cropped_calculated = 56},
    {.shows = "An MP4 file named .avi: a size from the bytes of its boxes.",
     .name = "not-avi-mp4-640x360.avi",
     .neither = true,
     .resolution = "36292x5325",
     .raw = 25,
     .calculated = 24,
     .crops = {"-ct8", "-cb8"},
     .crop_line = "Top=8 Bottom=8 Left=0 Right=0",
     .cropped_raw = 25,
     .cropped_calculated = 24},
    {.shows =
         "A program stream with sound only: the scan finds no sequence header.",
     .name = "mpeg1-audio-only.mpg",
     .mpeg = true,
     .crops = {"-ct8"}},
};

std::string Contents(const RealFile& file) {
  return ReadFile(TestDataPath() + "/" + file.name);
}

// The whole output of a run on the whole file.
// The line that names the file's kind.
const std::string& KindLine(const RealFile& file) {
  return file.mpeg ? kMpg : file.neither ? kUnknown : kAvi;
}

std::string WholeRun(const RealFile& file, std::string_view crops, int raw,
                     int calculated) {
  const std::string head = kBanner + Opened(file.name) + KindLine(file);
  if (*file.resolution == '\0') return head + kCannotRead;
  return head + Result(file.resolution, crops, raw, calculated);
}

// The file's name without its extension and dashes: avimjpeg320x240.
std::string TestName(std::string name) {
  name.resize(name.find('.'));
  std::erase(name, '-');
  return name;
}

// Each file whole, without crops and with its own.
std::vector<Case> WholeFileCases() {
  std::vector<Case> cases;
  for (const RealFile& file : kRealFiles) {
    const File input = {file.name, Contents(file)};
    cases.push_back({.shows = file.shows,
                     .name = TestName(file.name),
                     .files = {input},
                     .args = {file.name},
                     .out = WholeRun(file, kNoCrops, file.raw, file.calculated),
                     .exit_code = file.calculated});
    std::vector<std::string> args = {file.name};
    args.insert(args.end(), file.crops.begin(), file.crops.end());
    cases.push_back({.shows = file.shows,
                     .name = TestName(file.name) + "Cropped",
                     .files = {input},
                     .args = args,
                     .out = WholeRun(file, file.crop_line, file.cropped_raw,
                                     file.cropped_calculated),
                     .exit_code = file.cropped_calculated});
  }
  return cases;
}

class RealFiles : public ::testing::TestWithParam<Case> {};

TEST_P(RealFiles, PrintTheSizeTheMuxerWasAskedFor) { ExpectCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Whole, RealFiles,
                         ::testing::ValuesIn(WholeFileCases()),
                         [](const auto& test) { return test.param.name; });

#if !defined(TRELVIK_UNDER_WINE)
// What the program must do with the first n bytes of the file: the short
// read (100) until it has every byte it reads, then what the whole file gives.
struct Expected {
  std::string out;
  int exit_code;
};

Expected ForLength(const RealFile& file, const std::string& bytes, size_t n) {
  const std::string head = kBanner + Opened(file.name);
  const Expected short_read = {head + Report(100), 100};
  if (n < 16) return short_read;  // the sniff reads 16 bytes
  const Expected stopped = {head + KindLine(file) + Report(100), 100};
  const Expected whole = {WholeRun(file, kNoCrops, file.raw, file.calculated),
                          file.calculated};
  if (!file.mpeg)
    return n < 70 ? stopped : whole;  // width and height end at 70
  // The scan reads up to the sequence header code it finds and the three
  // bytes behind it; without one, up to its end.
  const size_t code = SequenceHeaderFound(bytes);
  if (code != std::string::npos) return n < code + 7 ? stopped : whole;
  return n < kScanEnd ? stopped : whole;
}

// Every length up to a few hundred bytes, then a sample up to the whole
// file, with the scan limit's edges.
std::vector<size_t> Lengths(size_t size) {
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= std::min<size_t>(size, 400); ++n)
    lengths.push_back(n);
  for (size_t n = 401; n < size; n += 997) lengths.push_back(n);
  for (size_t n : {size_t{15999}, size_t{16000}, size_t{16001}, size - 1})
    if (n > 400 && n < size) lengths.push_back(n);
  lengths.push_back(size);
  return lengths;
}

void PrintTo(const RealFile& file, std::ostream* os) { *os << file.shows; }

class Prefixes : public ::testing::TestWithParam<RealFile> {};

TEST_P(Prefixes, EveryLengthEndsAsTheBehaviourSays) {
  const RealFile& file = GetParam();
  const std::string bytes = Contents(file);
  ASSERT_GT(bytes.size(), 400u);
  Sandbox sandbox;
  const Case c = {.shows = file.shows,
                  .name = TestName(file.name),
                  .args = {file.name},
                  .out = "",
                  .exit_code = 0};
  int failures = 0;
  for (const size_t n : Lengths(bytes.size())) {
    sandbox.Make({file.name, bytes.substr(0, n)});
    const Outcome run = RunCommand(sandbox.dir(), Command(c), Output::kPipe);
    const Expected expected = ForLength(file, bytes, n);
    const bool right = !run.hung && run.exited &&
                       run.exit_code == expected.exit_code &&
                       MatchesOutput(expected.out, run.out);
    EXPECT_TRUE(right) << "first " << n << " bytes: exit code " << run.exit_code
                       << ", signal " << run.signal
                       << (run.hung ? ", hung" : "") << ", output:\n"
                       << Visible(run.out);
    // A fault shows at the first few lengths; the rest would only repeat it.
    if (!right && ++failures == 3) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Cut, Prefixes, ::testing::ValuesIn(kRealFiles),
                         [](const auto& test) {
                           return TestName(test.param.name);
                         });
#endif

}  // namespace
}  // namespace trelvik::testing
