/*
 * Checks the sniff on in-memory files: the kind returned, the one console line printed, and that
 * it reads exactly one 16-byte block from offset 0. The AVI signature counts at bytes 8 to 15
 * whatever bytes 0 to 7 hold, wins over the pack start code, and is case sensitive; the pack start
 * code counts only at offset 0.
 */
#include "container/sniff.h"

#include <gtest/gtest.h>

#include "captured_console.h"
#include "console_lines.h"
#include "fixtures.h"
#include "memory_file.h"

namespace trelvik {
namespace {

using namespace std::string_literals;
using tests::Bytes;
using tests::MemoryFile;

// Each expected line ends in CR LF, as the console ends every line.
const std::string kAviLine = tests::ConsoleText("avi") + "\r\n";
const std::string kMpgLine = tests::ConsoleText("mpg") + "\r\n";
const std::string kUnknownLine = tests::ConsoleText("unknown") + "\r\n";

TEST(SniffContainer, LooksAtBytes8To15ThenAtThePackStartCode) {
  const std::string pack = Bytes({0x00, 0x00, 0x01, 0xBA});
  const struct {
    const char* what;
    std::string bytes;
    ContainerKind kind;
    std::string_view line;
  } cases[] = {
      {"RIFF AVI", tests::AviFile(320, 240), kAvi, kAviLine},
      {"program stream", tests::MpegStream(352, 240), kMpg, kMpgLine},
      {"exactly 16 bytes", "RIFF\1\2\3\4AVI LIST", kAvi, kAviLine},
      {"AVI LIST without RIFF", "XXXX\0\0\0\0AVI LIST"s, kAvi, kAviLine},
      {"both signatures", pack + "\0\0\0\0AVI LIST"s, kAvi, kAviLine},
      {"lower case", "RIFF\0\0\0\0avi list"s, kAvi, kUnknownLine},
      {"JUNK before the header list", "RIFF\0\0\0\0AVI JUNK"s, kAvi,
       kUnknownLine},
      {"video elementary stream", Bytes({0, 0, 1, 0xB3}) + std::string(12, 0),
       kAvi, kUnknownLine},
      {"pack start code at 1", "\0"s + pack + std::string(11, 0), kAvi,
       kUnknownLine},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tests::CapturedConsole console;
    MemoryFile file(c.bytes);
    EXPECT_EQ(SniffContainer(file), c.kind);
    EXPECT_EQ(console.text(), c.line);
    // One block of 16 bytes from the start, and the position stays behind it.
    EXPECT_EQ(file.reads(), (std::vector<MemoryFile::Read>{{0, 16}}));
    // The position is left right after the probe.
    EXPECT_EQ(file.Position(), 16u);
  }
}

TEST(SniffContainer, FileShorterThanTheProbeStopsWith100) {
  tests::CapturedConsole console;
  // Fifteen bytes, one short of the probe.
  MemoryFile file("RIFF\0\0\0\0AVI LIS"s);
  EXPECT_EXIT(SniffContainer(file), ::testing::ExitedWithCode(100), "");
}

}  // namespace
}  // namespace trelvik
