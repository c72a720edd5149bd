// The file that the program opens by name, on Windows: a HANDLE. A file on a
// disk (GetFileType says FILE_TYPE_DISK) is read ahead; a pipe, NUL, a
// console or another device gets one request per operation.
#include <windows.h>

#include "runtime/input_file.h"

namespace trelvik {
namespace {

HANDLE AsHandle(void* handle) { return static_cast<HANDLE>(handle); }

}  // namespace

uint32_t HostFile::Open(const std::string& name, FileKind* kind) {
  // Shared for writing too: a file that another program is still writing
  // (a download, a capture) is read as it stands.
  const HANDLE file = CreateFileA(
      name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  handle_ = file;
  // The size is not asked: the read-ahead takes the end of the file from the
  // read that meets it, as one request per operation would.
  kind->disk = GetFileType(file) == FILE_TYPE_DISK;
  return 0;
}

uint32_t HostFile::Read(uint8_t* buffer, uint32_t count, uint32_t* delivered) {
  DWORD got = 0;
  if (!ReadFile(AsHandle(handle_), buffer, count, &got, nullptr))
    return GetLastError();
  *delivered = got;
  return 0;
}

uint32_t HostFile::ReadAt(uint64_t offset, uint8_t* buffer, uint32_t count,
                          uint32_t* delivered) {
  // On a handle opened for synchronous use, the offset of an OVERLAPPED is
  // where the read is made; the call returns once it is done.
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  if (!ReadFile(AsHandle(handle_), buffer, count, &got, &at)) {
    // Read so, the end of the file is an error; read at the file's own
    // offset, it is a read that delivers nothing.
    const DWORD error = GetLastError();
    if (error != ERROR_HANDLE_EOF) return error;
    got = 0;
  }
  *delivered = got;
  return 0;
}

uint32_t HostFile::SeekTo(uint32_t offset) {
  // Without a high part the move is a signed 32-bit distance, and every
  // failure returns INVALID_SET_FILE_POINTER.
  if (SetFilePointer(AsHandle(handle_), static_cast<LONG>(offset), nullptr,
                     FILE_BEGIN) == INVALID_SET_FILE_POINTER)
    return GetLastError();
  return 0;
}

uint32_t HostFile::Tell(uint32_t* position) {
  const DWORD at = SetFilePointer(AsHandle(handle_), 0, nullptr, FILE_CURRENT);
  if (at == INVALID_SET_FILE_POINTER) return GetLastError();
  *position = at;
  return 0;
}

bool HostFile::Close() {
  const HANDLE handle = AsHandle(handle_);
  handle_ = nullptr;
  return CloseHandle(handle);
}

}  // namespace trelvik
