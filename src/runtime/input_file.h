// The input file as a file of one-byte records with a current position.
//
// The container readers see only InputFile. Every operation sets the I/O
// result when it fails and leaves it alone when it succeeds; the caller
// follows each one with the I/O check.
//
// Underneath, an InputFile makes its requests of a FileRequests: the host's
// own (input_file-posix.cc, input_file-win32.cc, one of which the build
// picks), or one given by a test or a fuzzer. A system call costs more than
// all the rest of a run put together, and the MPEG scan reads up to 16,003
// bytes one at a time and asks the position after each. So a disk file is
// read ahead: the first read asks for as much of its start as the window
// given at construction holds (all that any run can use), and the
// operations are served from it, with the position kept here. Everything
// else (a pipe, a device) keeps one request per operation. Either way every
// operation gives exactly what a reader making one request per operation
// gives on the same file: the same bytes and position, the end of the file
// met at the same operation, and a system error met at the same operation
// with the same number.
//
// So the window is never taken for the whole file: a read that needs bytes
// past what it holds asks the system, at that moment, for the rest of the
// window from where its bytes end. A request that delivers nothing there is
// the end of the file as one request per operation would meet it then, and
// the operation ends on it; one that the system refuses is not reported,
// and the operation makes its own request, which meets the error if the
// error is at its bytes. A file that grows while it is read is read on. On
// a disk file a request delivers all it is asked for but at the end, so
// every run makes at most two read requests: one for the window, and one
// that finds the end of a file that ends before the run has what it needs.
#ifndef TRELVIK_RUNTIME_INPUT_FILE_H_
#define TRELVIK_RUNTIME_INPUT_FILE_H_

#include <cstdint>
#include <span>
#include <string>

namespace trelvik {

// The system requests on one open file. Each gives 0 or the system's error
// number; the host's ask again after an interruption.
class FileRequests {
 public:
  // count bytes at the file's own offset, which it advances; *delivered may
  // fall short at the end of the file.
  virtual uint32_t Read(uint8_t* buffer, uint32_t count,
                        uint32_t* delivered) = 0;
  // count bytes at offset, whatever the file's own offset.
  virtual uint32_t ReadAt(uint64_t offset, uint8_t* buffer, uint32_t count,
                          uint32_t* delivered) = 0;
  // Moves the file's own offset to offset from the start.
  virtual uint32_t SeekTo(uint32_t offset) = 0;
  // The file's own offset.
  virtual uint32_t Tell(uint32_t* position) = 0;
  // False when the system refuses the close.
  virtual bool Close() = 0;

 protected:
  ~FileRequests() = default;
};

// What the system tells of a file at the open.
struct FileKind {
  // A file on a disk, which takes any position and gives the same bytes
  // however it is read: it is read ahead.
  bool disk = false;
};

// The file that the program opens by name: the host's requests on it,
// defined by the back end that the build picks.
class HostFile final : public FileRequests {
 public:
  // Opens an existing file for reading only, at offset 0, so that others may
  // go on reading and writing it. Gives 0 or the system's error number.
  uint32_t Open(const std::string& name, FileKind* kind);

  uint32_t Read(uint8_t* buffer, uint32_t count, uint32_t* delivered) override;
  uint32_t ReadAt(uint64_t offset, uint8_t* buffer, uint32_t count,
                  uint32_t* delivered) override;
  uint32_t SeekTo(uint32_t offset) override;
  uint32_t Tell(uint32_t* position) override;
  bool Close() override;

 private:
#ifdef _WIN32
  void* handle_ = nullptr;  // a HANDLE
#else
  int fd_ = -1;
#endif
};

class InputFile {
 public:
  // window: where the start of a disk file is held; its size is how far a
  // read-ahead goes. Empty for one request per operation on every file.
  explicit InputFile(std::span<uint8_t> window) : window_(window) {}
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens an existing file for reading only, at position 0. On failure the
  // file stays closed and the I/O result is the system's error number.
  void Open(const std::string& name);
  // Opens the file that requests serve, at position 0 (a file held in
  // memory, a stand-in for the system).
  void OpenOn(FileRequests& requests, FileKind kind);
  // On refusal the I/O result is 1; the file counts as closed either way.
  void Close();

  // Makes offset the current position; a position beyond the end is no
  // failure, only a read made there is.
  void Seek(uint32_t offset);
  // One read request for the byte at the current position: a block of one.
  uint8_t ReadByte() {
    // A byte held in the window takes no call at all.
    if (position_ < held_) return window_[static_cast<size_t>(position_++)];
    uint8_t byte = 0;
    ReadBlock(&byte, 1);
    return byte;
  }
  // One read request for count bytes, not repeated when it falls short.
  void ReadBlock(uint8_t* buffer, uint32_t count);
  uint32_t Position() {
    if (kind_.disk) return static_cast<uint32_t>(position_);
    return QueryPosition();
  }

 private:
  bool IsOpen();
  uint32_t QueryPosition();
  bool ReadOnTo(uint64_t end);

  const std::span<uint8_t> window_;
  HostFile host_;
  FileRequests* requests_ = nullptr;  // nullptr while closed
  FileKind kind_;
  // For a disk file: the position, how much of the window holds the file,
  // and whether the system has refused to read on into it.
  uint64_t position_ = 0;
  uint32_t held_ = 0;
  bool refused_ = false;
};

}  // namespace trelvik

#endif  // TRELVIK_RUNTIME_INPUT_FILE_H_
