#include "memory_file.h"

#include <algorithm>

#include "runtime/error_numbers.h"
#include "runtime/error_stop.h"

namespace trelvik::testing {

void MemoryFile::ReadBlock(uint8_t* buffer, uint32_t count) {
  reads_.push_back({position_, count});
  uint32_t delivered = 0;
  while (delivered < count && position_ < bytes_.size())
    buffer[delivered++] = static_cast<uint8_t>(bytes_[position_++]);
  if (delivered < count && past_the_end_ == PastTheEnd::kZeros) {
    std::fill(buffer + delivered, buffer + count, uint8_t{0});
    position_ += count - delivered;
    delivered = count;
  }
  furthest_ = std::max(furthest_, position_);
  if (delivered < count) SetIoResult(error::kShortRead);
}

uint32_t MemoryFile::QueryPosition() {
  if (position_error_ != 0) SetIoResult(position_error_);
  return position_;
}

}  // namespace trelvik::testing
