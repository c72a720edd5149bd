/*
 * Serves an InputFile from a string through a request object that logs each read with the position
 * it started at, moves its own position and keeps the furthest position any read reached.
 */
#include "memory_file.h"

#include <algorithm>

namespace trelvik::tests {

MemoryFile::MemoryFile(std::string bytes, PastTheEnd past_the_end)
    : InputFile({}) {
  memory_.bytes = std::move(bytes);
  memory_.past_the_end = past_the_end;
  OpenOn(memory_, FileKind{});
}

uint32_t MemoryFile::Requests::Read(uint8_t* buffer, uint32_t count,
                                    uint32_t* delivered) {
  reads.push_back({position, count});
  uint32_t got = 0;
  while (got < count && position < bytes.size())
    buffer[got++] = static_cast<uint8_t>(bytes[position++]);
  // With kZeros, a read past the end is padded with zeros and the position moves on as if the
  // bytes were there; otherwise the read comes back short, with delivered set to the bytes
  // actually copied.
  if (got < count && past_the_end == PastTheEnd::kZeros) {
    std::fill(buffer + got, buffer + count, uint8_t{0});
    position += count - got;
    got = count;
  }
  furthest = std::max(furthest, position);
  *delivered = got;
  return 0;
}

// A file of one request per operation never asks for a read at an offset.
uint32_t MemoryFile::Requests::ReadAt(uint64_t, uint8_t*, uint32_t,
                                      uint32_t* delivered) {
  *delivered = 0;
  return 0;
}

uint32_t MemoryFile::Requests::SeekTo(uint32_t offset) {
  position = offset;
  return 0;
}

uint32_t MemoryFile::Requests::Tell(uint32_t* at) {
  *at = position;
  // Tell returns position_error, so a test can make Position fail while seeks and reads succeed.
  return position_error;
}

}  // namespace trelvik::tests
