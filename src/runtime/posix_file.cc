// The input file of the POSIX program: read-ahead of a regular file, one
// request per operation otherwise.
#include "runtime/posix_file.h"

#include <cstring>

namespace trelvik::platform {

uint32_t PosixFile::Seek(uint32_t offset) {
  if (!regular_) return requests_.SeekTo(offset);
  // A regular file takes every position from the start without fail; only a
  // read made there can fail.
  held_.position = offset;
  return 0;
}

uint32_t PosixFile::Position(uint32_t* position) {
  if (!regular_) return requests_.Tell(position);
  *position = static_cast<uint32_t>(held_.position);
  return 0;
}

uint32_t PosixFile::Read(uint8_t* buffer, uint32_t count, uint32_t* delivered) {
  if (!regular_) return requests_.Read(buffer, count, delivered);
  if (!read_ahead_) ReadAhead();
  if (held_.position + count <= held_.size) {
    std::memcpy(buffer, held_.data + held_.position, count);
    *delivered = count;
  } else if (const uint32_t error =
                 requests_.ReadAt(held_.position, buffer, count, delivered);
             error != 0) {
    return error;
  }
  held_.position += *delivered;
  return 0;
}

void PosixFile::ReadAhead() {
  read_ahead_ = true;
  // Nothing has moved the descriptor since the open, so it stands at 0. The
  // read-ahead stops early at the end of the file, at the size seen at the
  // open (saving the request that would only find the end), and at an error,
  // which is not reported here: the read that reaches that byte asks the
  // system again and meets it there.
  uint32_t& held = held_.size;
  while (held < ahead_.size()) {
    uint32_t got = 0;
    if (requests_.Read(ahead_.data() + held,
                       static_cast<uint32_t>(ahead_.size()) - held,
                       &got) != 0 ||
        got == 0)
      return;
    held += got;
    if (held >= size_) return;
  }
}

}  // namespace trelvik::platform
