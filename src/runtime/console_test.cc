/*
 * Tests the console's output through a captured channel that records each write. A device gets
 * each line as it ends, while a file or pipe gets its bytes from a buffer. A failed write sets the
 * I/O result. Most tests print with Line, which leaves out the I/O check so the result can be read
 * afterwards; the last test uses the checked line and watches the process exit.
 */
#include "runtime/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "captured_console.h"
#include "runtime/console_line.h"
#include "runtime/error_numbers.h"

namespace trelvik {
namespace {

using platform::OutputKind;
using tests::CapturedConsole;
using Writes = std::vector<std::string>;

// This line is unchecked, so a failure stays in the I/O result for the test to read instead of
// ending the process.
void Line(std::string_view text, uint16_t number) {
  ConsoleWrite(text);
  ConsoleWrite(number);
  ConsoleLineEnd();
}

TEST(Console, DeviceGetsEveryLineAtItsEnd) {
  CapturedConsole console(OutputKind::kDevice);
  Line("Width: ", 0);
  EXPECT_EQ(console.channel().writes(), Writes({"Width: 0\r\n"}));
  Line("Height: ", 65535);
  EXPECT_EQ(console.channel().writes(),
            Writes({"Width: 0\r\n", "Height: 65535\r\n"}));
}

TEST(Console, FileOrPipeGetsTheSameBytesWhenTheBufferFillsAndAtTheEnd) {
  CapturedConsole console(OutputKind::kStream);
  Line("a", 1);
  EXPECT_EQ(console.channel().writes(), Writes{});
  const std::string long_text(kConsoleBufferSize + 10, 'n');
  Line(long_text, 2);
  ASSERT_EQ(console.channel().writes().size(), 1u);
  // A full buffer goes out whole; the rest waits for the write-out below.
  EXPECT_EQ(console.channel().writes()[0].size(), kConsoleBufferSize);
  ConsoleWriteOut();
  EXPECT_EQ(console.text(), "a1\r\n" + long_text + "2\r\n");
  EXPECT_EQ(IoResult(), 0u);
}

TEST(Console, UnusableOutputGives105AndWritesNothing) {
  CapturedConsole console(OutputKind::kUnusable);
  Line("", 0);
  EXPECT_EQ(IoResult(), error::kConsoleUnusable);
  ConsoleWriteOut();
  EXPECT_EQ(console.channel().writes(), Writes{});
}

// The first line's write is stored, and the second fails with 28.
TEST(Console, FailedWriteSetsTheErrorAndSkipsTheRestUntilTheCheck) {
  CapturedConsole console(OutputKind::kDevice);
  console.channel().FailFrom(1, 28);
  Line("first", 1);
  Line("second", 2);
  EXPECT_EQ(IoResult(), 28u);
  // Nothing more is even tried while the error waits for its check.
  console.channel().FailFrom(SIZE_MAX, 0);
  Line("third", 3);
  EXPECT_EQ(console.channel().writes(), Writes({"first1\r\n"}));
}

TEST(Console, PartialAndInterruptedWritesLoseNoByte) {
  CapturedConsole console(OutputKind::kDevice);
  console.channel().set_max_per_write(3);
  console.channel().set_interrupt_every_other(true);
  Line("Video resolution: 320x", 240);
  EXPECT_EQ(IoResult(), 0u);
  EXPECT_EQ(console.text(), "Video resolution: 320x240\r\n");
  // The 27 bytes of the line, at 3 per write, give the 9 stored writes.
  EXPECT_EQ(console.channel().writes().size(), 9u);
}

TEST(Console, CheckedLineStopsWithTheLow8BitsOfTheError) {
  CapturedConsole console(OutputKind::kDevice);
  console.channel().FailFrom(0, 1392);
  // 1392 & 0xFF is 112; 512 & 0xFF is 0, so that error exits with code 0.
  EXPECT_EXIT(ConsoleLine("x"), ::testing::ExitedWithCode(112), "");
  console.channel().FailFrom(0, 512);
  EXPECT_EXIT(ConsoleLine("x"), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace trelvik
