// The input file held in memory, for the unit tests and the fuzzers: the
// container readers run on a byte string with one request per operation, and
// every read request is kept.
#ifndef TRELVIK_TESTS_SUPPORT_MEMORY_FILE_H_
#define TRELVIK_TESTS_SUPPORT_MEMORY_FILE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/input_file.h"

namespace trelvik::tests {

class MemoryFile final : public InputFile {
 public:
  // What a read past the last byte gives.
  enum class PastTheEnd {
    kShortRead,  // the I/O result 100, as from a file on disk
    kZeros,      // zero bytes and no failure: the file goes on for ever
  };
  struct Read {
    uint32_t at;
    uint32_t count;
    bool operator==(const Read&) const = default;
  };

  explicit MemoryFile(std::string bytes,
                      PastTheEnd past_the_end = PastTheEnd::kShortRead);

  // Every position query from now on fails with error, as a device's might.
  void FailPositionQueries(uint32_t error) { memory_.position_error = error; }

  // Every read request, in order.
  const std::vector<Read>& reads() const { return memory_.reads; }
  // One past the last byte that any read reached.
  uint32_t furthest() const { return memory_.furthest; }

 private:
  struct Requests final : FileRequests {
    uint32_t Read(uint8_t* buffer, uint32_t count,
                  uint32_t* delivered) override;
    uint32_t ReadAt(uint64_t offset, uint8_t* buffer, uint32_t count,
                    uint32_t* delivered) override;
    uint32_t SeekTo(uint32_t offset) override;
    uint32_t Tell(uint32_t* position) override;
    bool Close() override { return true; }

    std::string bytes;
    PastTheEnd past_the_end = PastTheEnd::kShortRead;
    uint32_t position = 0;
    uint32_t furthest = 0;
    uint32_t position_error = 0;
    std::vector<MemoryFile::Read> reads;
  };

  Requests memory_;
};

}  // namespace trelvik::tests

#endif  // TRELVIK_TESTS_SUPPORT_MEMORY_FILE_H_
