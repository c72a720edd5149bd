// Starts trelvik.exe on an input file that another process is using, in the
// ways that the end-to-end harness cannot set up:
//
//   input_runner pipe PROGRAM FILE   FILE's bytes through a named pipe whose
//                                    name PROGRAM is given as its input: a
//                                    handle that cannot be positioned
//   input_runner held PROGRAM FILE   PROGRAM given FILE while this process
//                                    holds FILE open for writing, sharing
//                                    reading and writing
//
// PROGRAM writes to this process's standard output, and its exit code is
// this process's; 90 and up are this runner's own failures.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Wait(const PROCESS_INFORMATION& process) {
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  return static_cast<int>(code);
}

bool Start(const char* program, const std::string& input,
           PROCESS_INFORMATION* process) {
  std::string command = std::string("\"") + program + "\" \"" + input + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  return CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                        nullptr, nullptr, &startup, process) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 90;
  const char* program = argv[2];
  const char* file_name = argv[3];
  PROCESS_INFORMATION process;
  if (std::strcmp(argv[1], "held") == 0) {
    const HANDLE held = CreateFileA(
        file_name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) return 91;
    if (!Start(program, file_name, &process)) return 92;
    const int code = Wait(process);
    CloseHandle(held);
    return code;
  }
  if (std::strcmp(argv[1], "pipe") != 0) return 90;
  const std::string name =
      "\\\\.\\pipe\\trelvik-input-" + std::to_string(GetCurrentProcessId());
  // Overlapped, so that a program that never connects (it could not open
  // the pipe) ends the wait as well.
  const HANDLE pipe = CreateNamedPipeA(
      name.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED,
      PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return 91;
  OVERLAPPED overlapped = {};
  overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!Start(program, name, &process)) return 92;
  bool connected = ConnectNamedPipe(pipe, &overlapped) != 0 ||
                   GetLastError() == ERROR_PIPE_CONNECTED;
  if (!connected && GetLastError() == ERROR_IO_PENDING) {
    const HANDLE either[] = {overlapped.hEvent, process.hProcess};
    connected =
        WaitForMultipleObjects(2, either, FALSE, INFINITE) == WAIT_OBJECT_0;
  }
  std::FILE* file = connected ? std::fopen(file_name, "rb") : nullptr;
  if (file != nullptr) {
    char buffer[4096];
    size_t got;
    DWORD put;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
      ResetEvent(overlapped.hEvent);
      if (!WriteFile(pipe, buffer, static_cast<DWORD>(got), nullptr,
                     &overlapped) &&
          GetLastError() != ERROR_IO_PENDING)
        break;
      if (!GetOverlappedResult(pipe, &overlapped, &put, TRUE)) break;
    }
    std::fclose(file);
  }
  CloseHandle(pipe);
  return Wait(process);
}
