// The input file of the POSIX program, over a handful of system requests.
//
// The Windows program makes exactly the system calls it is known to make:
// a ReadFile for every read, a SetFilePointer for every seek and position
// query. On a POSIX host a system call costs more than all the rest of a run
// put together, and the MPEG scan reads up to 16,003 bytes one at a time and
// asks the position after each. So a regular file is read ahead instead: at the
// first read its first kReadAheadSize bytes (all that any run can use) come in
// with as few read requests as the system allows, and the operations are
// served from them, with the position kept here. Everything else keeps one
// request per operation, so that every operation gives exactly what a reader
// making one request per operation gives on the same file: the same bytes and
// position, the end of the file met at the same operation, and a system error
// met at the same operation with the same number. That is:
// - a read that reaches past what the read-ahead holds (the end of the file,
//   or a byte at which the system refused the read-ahead; such an error is
//   not reported there) asks the system itself;
// - a file that is not a regular file (a device, a FIFO, a socket) is read,
//   positioned and queried with one system request per operation.
#ifndef TRELVIK_RUNTIME_POSIX_FILE_H_
#define TRELVIK_RUNTIME_POSIX_FILE_H_

#include <array>
#include <cstdint>

#include "runtime/platform.h"

namespace trelvik::platform {

// The most that a run reads from the start of a file: the MPEG scan's window
// up to position 16000 and the three size bytes after it.
inline constexpr uint32_t kReadAheadSize = 16003;

// The system requests on one open file descriptor. Each gives 0 or the
// system's error number; the real ones ask again after an interruption.
class FileRequests {
 public:
  // read(2): count bytes at the descriptor's own offset, which it advances.
  virtual uint32_t Read(uint8_t* buffer, uint32_t count,
                        uint32_t* delivered) = 0;
  // pread(2): count bytes at offset; the descriptor's offset stays.
  virtual uint32_t ReadAt(uint64_t offset, uint8_t* buffer, uint32_t count,
                          uint32_t* delivered) = 0;
  // lseek(2) to offset from the start.
  virtual uint32_t SeekTo(uint32_t offset) = 0;
  // lseek(2) by 0 from the current offset: the position.
  virtual uint32_t Tell(uint32_t* position) = 0;

 protected:
  ~FileRequests() = default;
};

class PosixFile {
 public:
  // regular: the descriptor is a regular file, at offset 0; size: its size
  // as the system reported it at the open (0 when it cannot tell, as for
  // many files under /proc).
  PosixFile(FileRequests& requests, bool regular, uint64_t size)
      : requests_(requests), regular_(regular), size_(size) {}
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  uint32_t Seek(uint32_t offset);
  // One read of count bytes at the position; *delivered may fall short at
  // the end of the file.
  uint32_t Read(uint8_t* buffer, uint32_t count, uint32_t* delivered);
  uint32_t Position(uint32_t* position);

  // For a regular file, the bytes held ahead and the position (nothing is
  // held before the first read); nullptr for any other file.
  HeldBytes* Held() { return regular_ ? &held_ : nullptr; }

 private:
  void ReadAhead();

  FileRequests& requests_;
  const bool regular_;
  const uint64_t size_;
  bool read_ahead_ = false;
  std::array<uint8_t, kReadAheadSize> ahead_;
  // For a regular file: the position, and how much of ahead_ holds the file.
  HeldBytes held_{.data = ahead_.data()};
};

}  // namespace trelvik::platform

#endif  // TRELVIK_RUNTIME_POSIX_FILE_H_
