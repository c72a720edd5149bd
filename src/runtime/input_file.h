// The input file as a file of one-byte records with a current position.
//
// The container readers see only InputFile, so they can be run on bytes held
// in memory as well as on the file the program opened. Every operation sets
// the I/O result when it fails and leaves it alone when it succeeds; the
// caller follows each one with the I/O check.
#ifndef TRELVIK_RUNTIME_INPUT_FILE_H_
#define TRELVIK_RUNTIME_INPUT_FILE_H_

#include <cstdint>
#include <string>

#include "runtime/platform.h"

namespace trelvik {

class InputFile {
 public:
  // Makes offset the current position; a position beyond the end is no
  // failure, only a read made there is.
  virtual void Seek(uint32_t offset) = 0;
  // One read request for the byte at the current position: a block of one.
  uint8_t ReadByte() {
    // A byte that the host holds in memory takes no call at all.
    if (held_ != nullptr && held_->position < held_->size)
      return held_->data[held_->position++];
    uint8_t byte = 0;
    ReadBlock(&byte, 1);
    return byte;
  }
  // One read request for count bytes, not repeated when it falls short.
  virtual void ReadBlock(uint8_t* buffer, uint32_t count) = 0;
  uint32_t Position() {
    if (held_ != nullptr) return static_cast<uint32_t>(held_->position);
    return QueryPosition();
  }

 protected:
  ~InputFile() = default;

  virtual uint32_t QueryPosition() = 0;

  // What the host holds of the file in memory, with the position, which
  // ReadByte and Position then serve themselves; nullptr when it holds
  // nothing.
  platform::HeldBytes* held_ = nullptr;
};

// The file that the program opens by name.
class HostFile final : public InputFile {
 public:
  // Opens an existing file for reading only, at position 0. On failure the
  // file stays closed and the I/O result is the system's error number.
  void Open(const std::string& name);
  // On refusal the I/O result is 1; the file counts as closed either way.
  void Close();

  void Seek(uint32_t offset) override;
  void ReadBlock(uint8_t* buffer, uint32_t count) override;

 private:
  uint32_t QueryPosition() override;

  bool open_ = false;
  platform::FileHandle handle_ = 0;
};

}  // namespace trelvik

#endif  // TRELVIK_RUNTIME_INPUT_FILE_H_
