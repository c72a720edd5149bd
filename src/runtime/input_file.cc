// The input file over its requests: read-ahead of a disk file, one request
// per operation otherwise.
#include "runtime/input_file.h"

#include <algorithm>
#include <cstring>

#include "runtime/error_numbers.h"
#include "runtime/io_result.h"

namespace trelvik {

void InputFile::Open(const std::string& name) {
  FileKind kind;
  if (const uint32_t error = host_.Open(name, &kind); error != 0) {
    SetIoResult(error);
    return;
  }
  OpenOn(host_, kind);
}

void InputFile::OpenOn(FileRequests& requests, FileKind kind) {
  requests_ = &requests;
  kind_ = kind;
  position_ = 0;
  held_ = 0;
  refused_ = false;
}

bool InputFile::IsOpen() {
  if (requests_ != nullptr) return true;
  SetIoResult(error::kFileNotOpen);
  return false;
}

void InputFile::Close() {
  if (!IsOpen()) return;
  FileRequests& requests = *requests_;
  // Closed from here on, whatever the system says: nothing is served from
  // the window any more.
  requests_ = nullptr;
  kind_ = {};
  held_ = 0;
  if (!requests.Close()) SetIoResult(error::kCloseRefused);
}

void InputFile::Seek(uint32_t offset) {
  if (!IsOpen()) return;
  if (kind_.disk) {
    // A disk file takes every position from the start without fail; only a
    // read made there can fail.
    position_ = offset;
    return;
  }
  if (const uint32_t error = requests_->SeekTo(offset); error != 0)
    SetIoResult(error);
}

void InputFile::ReadBlock(uint8_t* buffer, uint32_t count) {
  if (!IsOpen()) return;
  uint32_t delivered = 0;
  uint32_t error = 0;
  if (!kind_.disk) {
    error = requests_->Read(buffer, count, &delivered);
  } else {
    const uint64_t end = position_ + count;
    if (end <= held_ || ReadOnTo(end)) {
      // Served from the window: all of it, or what lies before the end of
      // the file.
      if (position_ < held_) {
        delivered =
            static_cast<uint32_t>(std::min<uint64_t>(count, held_ - position_));
        std::memcpy(buffer, window_.data() + static_cast<size_t>(position_),
                    delivered);
      }
    } else {
      error = requests_->ReadAt(position_, buffer, count, &delivered);
    }
    if (error == 0) position_ += delivered;
  }
  if (error != 0) {
    SetIoResult(error);
  } else if (delivered < count) {
    SetIoResult(error::kShortRead);
  }
}

uint32_t InputFile::QueryPosition() {
  if (!IsOpen()) return 0;
  uint32_t position = 0;
  if (const uint32_t error = requests_->Tell(&position); error != 0)
    SetIoResult(error);
  return position;
}

// Reads the file on into the window until it holds the bytes up to end. True
// when the window can serve the operation: it holds them, or the system has
// just found the end of the file where they would start. False when they lie
// past the window or the system refused: the operation then asks for its own
// bytes.
bool InputFile::ReadOnTo(uint64_t end) {
  while (held_ < end && held_ < window_.size() && !refused_) {
    uint32_t got = 0;
    if (requests_->ReadAt(held_, window_.data() + held_,
                          static_cast<uint32_t>(window_.size()) - held_,
                          &got) != 0) {
      refused_ = true;
      return false;
    }
    if (got == 0) return true;
    held_ += got;
  }
  return held_ >= end;
}

}  // namespace trelvik
