// Where the MPEG scan must find the sequence header, written straight from
// the rule rather than the way the reader scans, so that the tests and the
// fuzzer judge the reader against one statement of it.
#ifndef TRELVIK_TESTS_SUPPORT_CONTAINER_MODEL_H_
#define TRELVIK_TESTS_SUPPORT_CONTAINER_MODEL_H_

#include <cstddef>
#include <string_view>

namespace trelvik::tests {

// The last byte that the scan may take into a sequence header code: one
// found later is not looked at.
inline constexpr size_t kScanEnd = 16000;

// The offset of the sequence header code (00 00 01 B3, ISO/IEC 11172-2 and
// 13818-2) that the scan finds in a program stream: the first one that starts
// at byte 1 or later (bytes 0 to 3 hold the pack start code) and ends by byte
// kScanEnd. npos when there is none.
size_t SequenceHeaderFound(std::string_view bytes);

}  // namespace trelvik::tests

#endif  // TRELVIK_TESTS_SUPPORT_CONTAINER_MODEL_H_
