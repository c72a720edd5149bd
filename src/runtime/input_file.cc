// The input file over its requests: read-ahead of a disk file, one request
// per operation otherwise.
#include "runtime/input_file.h"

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
  read_ahead_ = false;
  position_ = 0;
  held_ = 0;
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
    if (!read_ahead_) ReadAhead();
    if (position_ + count <= held_) {
      std::memcpy(buffer, window_.data() + static_cast<size_t>(position_),
                  count);
      delivered = count;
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

void InputFile::ReadAhead() {
  read_ahead_ = true;
  // Nothing has moved the file's own offset since the open, so it stands at
  // 0. The read-ahead stops early at the end of the file, at the size told
  // at the open, and at an error, which is not reported here: the read that
  // reaches that byte asks the system again and meets it there.
  while (held_ < window_.size()) {
    uint32_t got = 0;
    if (requests_->Read(window_.data() + held_,
                        static_cast<uint32_t>(window_.size()) - held_,
                        &got) != 0 ||
        got == 0)
      return;
    held_ += got;
    if (held_ >= kind_.size) return;
  }
}

}  // namespace trelvik
