// The operating-system services that trelvik rests on, and nothing more.
//
// Each host has one implementation of this header (platform-posix.cc,
// platform-win32.cc), picked by the build, as it has one of the input file's
// requests (input_file-posix.cc, input_file-win32.cc). Everything above
// src/runtime/ reaches the system only through the runtime layer, which in
// turn reaches it only through these back ends. Failures come back as the
// system's own error number (0 meaning success), which is what the I/O result
// stores.
//
// The dependencies go one way: a back end calls the system, the helpers made
// for it (command_line.h) and the table of error numbers, never the runtime
// layer above it. What it must hand upwards, it gets as a seam.
#ifndef TRELVIK_RUNTIME_PLATFORM_H_
#define TRELVIK_RUNTIME_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace trelvik::platform {

// What a processor exception ends in: the run-time error stop with the error
// number, at the code address the system reported.
using ExceptionStop = void (*)(uint8_t error_number, const void* address);

// Prepares the process before the first console line. A processor exception
// of the program then ends in stop (Windows; a POSIX host lets such a signal
// end the process as it always does).
void Start(ExceptionStop stop);

// The program's arguments after its own name, in order.
std::vector<std::string> Arguments(int argc, char** argv);

// What the standard output is: unusable (no handle, or one whose type cannot
// be told), a character device (a console, written out at every line end) or
// anything else (a file or a pipe, written out when the buffer is full).
enum class OutputKind { kUnusable, kDevice, kStream };
OutputKind StandardOutputKind();

// One write request to the standard output. It either stores at least one
// byte, or reports an interruption (to be asked again), or an error number.
struct WriteOutcome {
  size_t stored = 0;
  uint32_t error = 0;
  bool interrupted = false;
};
WriteOutcome WriteStandardOutput(const char* data, size_t size);

// A code address as an offset into the executable image: the same from run to
// run of one binary, whatever address-space randomisation does.
uint32_t CodeOffset(const void* address);

// Ends the process at once with the exit code.
[[noreturn]] void ProcessExit(uint8_t exit_code);

}  // namespace trelvik::platform

#endif  // TRELVIK_RUNTIME_PLATFORM_H_
