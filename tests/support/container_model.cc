/*
 * Searches from byte 1 for 00 00 01 B3 and rejects a code that ends past kScanEnd: a code at 15996
 * gives 15996 + 4 = 16000 and counts, while one at 15997 does not.
 */
#include "container_model.h"

#include <string>

namespace trelvik::tests {

size_t SequenceHeaderFound(std::string_view bytes) {
  const size_t code = bytes.find(std::string_view("\0\0\1\xB3", 4), 1);
  if (code == std::string_view::npos || code + 4 > kScanEnd)
    return std::string_view::npos;
  return code;
}

}  // namespace trelvik::tests
