#include "test_support.h"

#include <algorithm>

#include "runtime/error_numbers.h"
#include "runtime/error_stop.h"

namespace trelvik::testing {

void MemoryFile::ReadBlock(uint8_t* buffer, uint32_t count) {
  reads_.push_back({position_, count});
  uint32_t delivered = 0;
  // Copies until count bytes or the string's end; on a short read the rest of buffer stays
  // unwritten, e.g. 10 bytes at position 8, count 4 delivers 2 and sets kShortRead.
  while (delivered < count && position_ < bytes_.size()) {
    buffer[delivered++] = static_cast<uint8_t>(bytes_[position_++]);
  }
  if (delivered < count) SetIoResult(error::kShortRead);
}

platform::WriteOutcome MemoryChannel::Write(const char* data, size_t size) {
  const size_t request = requests_++;
  if (request >= failing_from_) return {.error = error_};
  // Requests count from 0, so the first, third and later odd-numbered writes come back
  // interrupted; from failing_from_ on, the error wins instead.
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
  // Cleared so a result left by an earlier test cannot show in this one.
  SetIoResult(0);
}

CapturedConsole::~CapturedConsole() {
  SetConsoleChannel(previous_);
  SetIoResult(0);
}

}  // namespace trelvik::testing
