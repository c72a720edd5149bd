// The I/O result: the error number of the last failed file or console
// operation.
//
// It sits below everything else in the runtime layer: the console and the
// input file set it, the I/O check (error_stop.h) reads it. Inline, as the
// MPEG scan checks it after each of its 32,000 operations.
#ifndef TRELVIK_RUNTIME_IO_RESULT_H_
#define TRELVIK_RUNTIME_IO_RESULT_H_

#include <cstdint>

namespace trelvik {

namespace io_result_internal {
inline uint32_t value = 0;
}  // namespace io_result_internal

// 0 while no operation has failed. A successful operation leaves it alone.
inline uint32_t IoResult() { return io_result_internal::value; }
inline void SetIoResult(uint32_t error) { io_result_internal::value = error; }
// Returns the I/O result and resets it to 0 (used once, right after the open).
inline uint32_t TakeIoResult() {
  const uint32_t result = io_result_internal::value;
  io_result_internal::value = 0;
  return result;
}

}  // namespace trelvik

#endif  // TRELVIK_RUNTIME_IO_RESULT_H_
