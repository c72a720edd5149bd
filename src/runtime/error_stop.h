// The I/O check, the run-time error stop and the orderly end.
//
// Every file operation and every console line sets the I/O result when it
// fails and is followed by the I/O check; the first non-zero result the check
// meets ends the program in the run-time error stop, which prints its report
// line and exits with the error number. Nothing else handles a failure, so the
// code above this layer reads as a straight sequence of steps.
#ifndef TRELVIK_RUNTIME_ERROR_STOP_H_
#define TRELVIK_RUNTIME_ERROR_STOP_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "runtime/io_result.h"

namespace trelvik {

// The stop of a failed I/O check. It never returns, but is not declared so:
// a compiler may merge the calls of a function that does not return into
// one, and the places would share one error address.
[[gnu::noinline, gnu::cold]] void IoCheckFailed();

// Ends the program in the run-time error stop when the I/O result is not 0,
// with its low 8 bits as error number and the place just behind the call as
// error address. Inline, as the MPEG scan checks twice per byte: only a
// failure makes a call, one of its own at every place, whose return address
// is the error address.
[[gnu::always_inline]] inline void IoCheck() {
  if (IoResult() != 0) [[unlikely]]
    IoCheckFailed();
}

// The run-time error stop at the place just behind the call.
[[noreturn, gnu::noinline]] void RunError(uint8_t error_number);
// The run-time error stop with an error address given by the caller.
[[noreturn]] void RunErrorAt(uint8_t error_number, const void* address);

// Writes out what the console holds and ends the process with the exit code.
[[noreturn]] void EndProgram(uint8_t exit_code);

// The report line of the run-time error stop without its line end:
// "Runtime error", the error number right-aligned in three characters, " at "
// and eight upper-case hexadecimal digits, then one zero byte.
constexpr size_t kReportLineSize = 30;
std::array<char, kReportLineSize> ReportLine(uint8_t error_number,
                                             uint32_t address);

}  // namespace trelvik

#endif  // TRELVIK_RUNTIME_ERROR_STOP_H_
