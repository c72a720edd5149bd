// The I/O result: the error number of the last failed file or console
// operation.
//
// It sits below everything else in the runtime layer: the console and the
// input file set it, the I/O check (error_stop.h) reads it.
#ifndef TRELVIK_RUNTIME_IO_RESULT_H_
#define TRELVIK_RUNTIME_IO_RESULT_H_

#include <cstdint>

namespace trelvik {

// 0 while no operation has failed. A successful operation leaves it alone.
uint32_t IoResult();
void SetIoResult(uint32_t error);
// Returns the I/O result and resets it to 0 (used once, right after the open).
uint32_t TakeIoResult();

}  // namespace trelvik

#endif  // TRELVIK_RUNTIME_IO_RESULT_H_
