// The POSIX back end of the runtime layer: Linux and other POSIX hosts. The
// input file has its own (input_file-posix.cc).
#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/platform.h"

// The first byte of the executable image, placed by the linker (GNU ld, gold
// and lld all define it).
extern "C" const char __executable_start;

namespace trelvik::platform {

void Start(ExceptionStop) {
  // A reader that went away, or a file-size limit that a redirected output
  // reaches, must not kill the program: the write then fails with EPIPE or
  // EFBIG, which the program handles like any failed write.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

std::vector<std::string> Arguments(int argc, char** argv) {
  std::vector<std::string> words;
  // argc can be 0 when the caller passed an empty argument vector.
  for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
  return words;
}

OutputKind StandardOutputKind() {
  struct stat status;
  if (fstat(STDOUT_FILENO, &status) != 0) return OutputKind::kUnusable;
  return S_ISCHR(status.st_mode) ? OutputKind::kDevice : OutputKind::kStream;
}

WriteOutcome WriteStandardOutput(const char* data, size_t size) {
  const ssize_t stored = write(STDOUT_FILENO, data, size);
  if (stored > 0) return {.stored = static_cast<size_t>(stored)};
  if (stored < 0 && errno == EINTR) return {.interrupted = true};
  // A write of a non-empty block that stores nothing without an error would
  // loop for ever; count it as an I/O error.
  return {.error = static_cast<uint32_t>(stored < 0 ? errno : EIO)};
}

uint32_t CodeOffset(const void* address) {
  return static_cast<uint32_t>(
      reinterpret_cast<uintptr_t>(address) -
      reinterpret_cast<uintptr_t>(&__executable_start));
}

void ProcessExit(uint8_t exit_code) { _exit(exit_code); }

}  // namespace trelvik::platform
