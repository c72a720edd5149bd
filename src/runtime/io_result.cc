/*
 * Holds one process-wide error number, 0 until SetIoResult stores a failure.
 */
#include "runtime/io_result.h"

namespace trelvik {
namespace {

uint32_t g_io_result = 0;

}  // namespace

uint32_t IoResult() { return g_io_result; }

void SetIoResult(uint32_t error) { g_io_result = error; }

// Reads and resets it to 0, so a later check sees only new failures.
uint32_t TakeIoResult() {
  const uint32_t result = g_io_result;
  g_io_result = 0;
  return result;
}

}  // namespace trelvik
