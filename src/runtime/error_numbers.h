// The program's error numbers: the I/O results it sets itself and the numbers
// of the run-time error stop. A failed system request carries the system's own
// number instead (errno on POSIX hosts, GetLastError on Windows).
#ifndef TRELVIK_RUNTIME_ERROR_NUMBERS_H_
#define TRELVIK_RUNTIME_ERROR_NUMBERS_H_

#include <cstdint>

namespace trelvik::error {

// A close of the input file that the system refused, whatever it reported.
inline constexpr uint8_t kCloseRefused = 1;
// A read that delivered fewer bytes than asked: the end of the file.
inline constexpr uint8_t kShortRead = 100;
// An operation on a file that is not open.
inline constexpr uint8_t kFileNotOpen = 103;
// A standard output that cannot be used at all.
inline constexpr uint8_t kConsoleUnusable = 105;

// The processor's exceptions. Division by zero and the invalid operation (0/0)
// are what the vertical size computation stops with; the others can only come
// from a fault in the program itself, and carry the numbers of the same
// family so that a log still says what went wrong.
inline constexpr uint8_t kDivisionByZero = 200;
inline constexpr uint8_t kStackOverflow = 202;
inline constexpr uint8_t kFloatOverflow = 205;
inline constexpr uint8_t kFloatUnderflow = 206;
inline constexpr uint8_t kInvalidOperation = 207;
inline constexpr uint8_t kIntegerOverflow = 215;
inline constexpr uint8_t kAccessViolation = 216;
inline constexpr uint8_t kOtherException = 217;

}  // namespace trelvik::error

#endif  // TRELVIK_RUNTIME_ERROR_NUMBERS_H_
