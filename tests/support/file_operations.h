// The operations that a run makes on its input file, for comparing a file
// read ahead with one that makes one request per operation: in the unit
// tests over a stand-in for the system, and on Windows over real files.
#ifndef TRELVIK_TESTS_SUPPORT_FILE_OPERATIONS_H_
#define TRELVIK_TESTS_SUPPORT_FILE_OPERATIONS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/input_file.h"

namespace trelvik::tests {

struct Operation {
  enum Kind { kSeek, kRead, kPosition } kind;
  uint32_t value = 0;  // the offset of a seek, the count of a read
};

// Every operation that a run can make, in the order a run makes them: the
// sniff, the AVI reader, and the MPEG scan through to its limit with the
// three size bytes after it.
std::vector<Operation> EveryOperationOfARun();

// What one operation gave.
struct OperationOutcome {
  uint32_t error = 0;  // the I/O result it left
  std::vector<uint8_t> bytes;
  uint32_t position = 0;
  bool operator==(const OperationOutcome&) const = default;
};

// Runs the operations on the file as the readers make them (a read of one
// byte is a ReadByte) up to where a run would stop: at the first error, a
// short read (100) among them. Starts from an I/O result of 0 and leaves 0.
// before(i), if given, is called before operation i.
std::vector<OperationOutcome> RunOperations(
    InputFile& file, const std::vector<Operation>& operations,
    const std::function<void(size_t)>& before = nullptr);

// Bytes that differ from their neighbours, so that a byte served from the
// wrong place shows.
std::string PatternBytes(size_t size);

// The file sizes around the sniff's block, the AVI bytes and the scan's end.
std::vector<size_t> SizesAroundTheEdges();

}  // namespace trelvik::tests

#endif  // TRELVIK_TESTS_SUPPORT_FILE_OPERATIONS_H_
