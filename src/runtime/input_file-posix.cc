// The file that the program opens by name, on a POSIX host: a descriptor.
// A regular file counts as a disk file and is read ahead; a device, a FIFO
// or a socket gets one request per operation.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/input_file.h"

namespace trelvik {
namespace {

uint32_t Error() { return static_cast<uint32_t>(errno); }

}  // namespace

uint32_t HostFile::Open(const std::string& name, FileKind* kind) {
  // Some hosts would take an empty name for the current directory.
  if (name.empty()) return ENOENT;
  // O_NONBLOCK keeps the open of a FIFO without a writer from waiting; it is
  // cleared again below, so reads behave as usual.
  const int fd =
      open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Error();
  struct stat status;
  if (fstat(fd, &status) != 0) {
    const uint32_t error = Error();
    close(fd);
    return error;
  }
  // Linux opens a directory for reading; the program must not.
  if (S_ISDIR(status.st_mode)) {
    close(fd);
    return EISDIR;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fd_ = fd;
  kind->disk = S_ISREG(status.st_mode);
  return 0;
}

uint32_t HostFile::Read(uint8_t* buffer, uint32_t count, uint32_t* delivered) {
  ssize_t got;
  do {
    got = read(fd_, buffer, count);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return Error();
  *delivered = static_cast<uint32_t>(got);
  return 0;
}

uint32_t HostFile::ReadAt(uint64_t offset, uint8_t* buffer, uint32_t count,
                          uint32_t* delivered) {
  ssize_t got;
  do {
    got = pread(fd_, buffer, count, static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  if (got < 0) return Error();
  *delivered = static_cast<uint32_t>(got);
  return 0;
}

uint32_t HostFile::SeekTo(uint32_t offset) {
  return lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0 ? Error() : 0;
}

uint32_t HostFile::Tell(uint32_t* position) {
  const off_t at = lseek(fd_, 0, SEEK_CUR);
  if (at < 0) return Error();
  *position = static_cast<uint32_t>(at);
  return 0;
}

bool HostFile::Close() {
  const int fd = fd_;
  fd_ = -1;
  return close(fd) == 0;
}

}  // namespace trelvik
