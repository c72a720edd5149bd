/*
 * Checks both frame size readers on in-memory files: each case compares the size, rendered by
 * SizeText, with the expected text, then the MemoryFile's log of read requests and its final
 * position, pinning down the byte-by-byte access as well as the result. Files that end too early
 * must end the process with exit code 100.
 */
#include "container/frame_size_reader.h"

#include <gtest/gtest.h>

#include "captured_console.h"
#include "fixtures.h"
#include "memory_file.h"

namespace trelvik {
namespace {

using tests::Bytes;
using tests::MemoryFile;
using tests::Put;
using tests::ZeroStream;

std::string SizeText(FrameSize size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

TEST(ReadAviFrameSize, TakesTheLow16BitsOfDwWidthAndDwHeight) {
  // The second case fills bytes 66, 67, 70 and 71 and still gets 320x240: 0x40 | 0x01 << 8 is 320,
  // and the high halves are never read.
  const struct {
    std::string bytes_64_to_71;
    std::string size;
  } cases[] = {
      {Bytes({0x40, 0x01, 0x00, 0x00, 0xF0, 0x00, 0x00, 0x00}), "320x240"},
      {Bytes({0x40, 0x01, 0x01, 0x00, 0xF0, 0x00, 0xFF, 0xFF}), "320x240"},
      {Bytes({0x00, 0x00, 0x01, 0x00, 0xF0, 0x00, 0x00, 0x00}), "0x240"},
      {Bytes({0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}), "65535x65535"},
  };
  for (const auto& c : cases) {
    // Every other byte is 'J', so a read of a wrong offset would change the size.
    MemoryFile file(Put(std::string(80, 'J'), 64, c.bytes_64_to_71));
    EXPECT_EQ(SizeText(ReadAviFrameSize(file)), c.size);
    // Byte by byte, and nothing but bytes 64, 65, 68 and 69.
    EXPECT_EQ(file.reads(), (std::vector<MemoryFile::Read>{
                                {64, 1}, {65, 1}, {68, 1}, {69, 1}}));
    // Right after byte 69, the last one read.
    EXPECT_EQ(file.Position(), 70u);
  }
}

TEST(ReadAviFrameSize, FileEndingBeforeByte70StopsWith100) {
  tests::CapturedConsole console;
  // Each size ends the file before one of the four bytes read.
  for (size_t size : {0u, 64u, 65u, 68u, 69u}) {
    MemoryFile file(tests::AviFile(320, 240).substr(0, size));
    EXPECT_EXIT(ReadAviFrameSize(file), ::testing::ExitedWithCode(100), "")
        << size << " bytes";
  }
}

const std::string kCode = tests::SequenceHeaderCode();

TEST(ReadMpegFrameSize, ReadsTheFirstSequenceHeaderEndingBefore16000) {
  // In the first case, 0x16 << 4 | 0x00 >> 4 is 352 and (0x00 & 0x0F) << 8 | 0xF0 is 240. A code
  // completed by byte 15999 is found because the match is tested before the position, while one at
  // 15997 would need byte 16000.
  const struct {
    const char* what;
    std::string bytes;
    std::string size;
    uint32_t position_after;
  } cases[] = {
      {"352x240 at 100",
       ZeroStream(200, 100, kCode + Bytes({0x16, 0x00, 0xF0})), "352x240", 107},
      {"720x576 at 100",
       ZeroStream(200, 100, kCode + Bytes({0x2D, 0x02, 0x40})), "720x576", 107},
      {"12-bit maximum", ZeroStream(200, 20, kCode + Bytes({0xFF, 0xFF, 0xFF})),
       "4095x4095", 27},
      {"code overlapping a partial match",
       ZeroStream(200, 50, Bytes({0, 0, 0, 1, 0xB3, 0x16, 0x00, 0xF0})),
       "352x240", 58},
      {"the first code counts",
       Put(ZeroStream(200, 40, kCode + Bytes({0x16, 0x00, 0xF0})), 80,
           kCode + Bytes({0x2D, 0x02, 0x40})),
       "352x240", 47},
      {"the window of bytes 0 to 3 is never tested",
       Put(ZeroStream(200, 60, kCode + Bytes({0x16, 0x00, 0xF0})), 0,
           kCode + Bytes({0x2D, 0x02, 0x40})),
       "352x240", 67},
      {"last code found: 15996 to 15999",
       ZeroStream(16100, 15996, kCode + Bytes({0x16, 0x00, 0xF0})), "352x240",
       16003},
      // Past the limit there is no sequence header: the size stays 0 by 0
      // even where the bytes at 16000 would make a plausible one.
      {"code at 15997 is past the limit",
       ZeroStream(16100, 15997, kCode + Bytes({0x16, 0x00, 0xF0})), "0x0",
       16000},
      {"no code at all, plausible bytes at 16000",
       ZeroStream(16100, 16000, Bytes({0x16, 0x00, 0xF0})), "0x0", 16000},
      {"no code in a file of exactly 16000 bytes", ZeroStream(16000, 0, ""),
       "0x0", 16000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFile file(c.bytes);
    EXPECT_EQ(SizeText(ReadMpegFrameSize(file)), c.size);
    EXPECT_EQ(file.Position(), c.position_after);
    // Every byte is a request of its own, from the start onwards.
    uint32_t expected_at = 0;
    // Every request is one byte at the next offset from 0: nothing is skipped and nothing is read
    // in a block.
    for (const MemoryFile::Read& read : file.reads()) {
      ASSERT_EQ(read, (MemoryFile::Read{expected_at++, 1}));
    }
  }
}

TEST(ReadMpegFrameSize, FileEndingBeforeTheSizeStopsWith100) {
  tests::CapturedConsole console;
  // Each file ends before a byte the reader needs: byte 15999 to reach the limit, the fifth byte,
  // or the third size byte.
  const std::string cases[] = {
      ZeroStream(15999, 0, ""),  // no code, short
      ZeroStream(4, 0, ""),      // pack start code only
      ZeroStream(106, 100, kCode + Bytes({0x16, 0x00})),  // code, 2 bytes
      ZeroStream(16002, 15996,
                 kCode + Bytes({0x16, 0x00})),  // last code, 2 bytes
  };
  for (const std::string& bytes : cases) {
    MemoryFile file(bytes);
    EXPECT_EXIT(ReadMpegFrameSize(file), ::testing::ExitedWithCode(100), "")
        << bytes.size() << " bytes";
  }
}

// The scan asks the position after every byte; on a device that query is a
// request of its own, which can fail.
TEST(ReadMpegFrameSize, PositionQueryThatFailsStopsWithItsError) {
  tests::CapturedConsole console;
  MemoryFile file(ZeroStream(200, 100, kCode + Bytes({0x16, 0x00, 0xF0})));
  file.FailPositionQueries(29);  // ESPIPE
  // The exit code is the query's error number, not 100.
  EXPECT_EXIT(ReadMpegFrameSize(file), ::testing::ExitedWithCode(29), "");
}

}  // namespace
}  // namespace trelvik
