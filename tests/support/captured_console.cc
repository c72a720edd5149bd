/*
 * MemoryChannel numbers each Write request from 0: from the FailFrom index on it returns the set
 * error, else with interruptions on it stores nothing on requests 0, 2, 4 and so on, else it keeps
 * up to max_per_write bytes; CapturedConsole installs it as the console channel and puts the
 * previous one back, zeroing the I/O result at both ends.
 */
#include "captured_console.h"

#include <algorithm>

#include "runtime/io_result.h"

namespace trelvik::tests {

platform::WriteOutcome MemoryChannel::Write(const char* data, size_t size) {
  const size_t request = requests_++;
  if (request >= failing_from_) return {.error = error_};
  if (interrupt_every_other_ && request % 2 == 0) return {.interrupted = true};
  const size_t stored = std::min(size, max_per_write_);
  writes_.emplace_back(data, stored);
  return {.stored = stored};
}

std::string MemoryChannel::text() const {
  std::string all;
  for (const std::string& piece : writes_) all += piece;
  return all;
}

CapturedConsole::CapturedConsole(platform::OutputKind kind)
    : channel_(kind), previous_(SetConsoleChannel(&channel_)) {
  SetIoResult(0);
}

CapturedConsole::~CapturedConsole() {
  SetConsoleChannel(previous_);
  SetIoResult(0);
}

}  // namespace trelvik::tests
