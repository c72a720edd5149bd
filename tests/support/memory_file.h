// The input file held in memory, for the unit tests and the fuzzers: the
// container readers run on a byte string, and every read request is kept.
#ifndef TRELVIK_TESTS_SUPPORT_MEMORY_FILE_H_
#define TRELVIK_TESTS_SUPPORT_MEMORY_FILE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/input_file.h"

namespace trelvik::testing {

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
                      PastTheEnd past_the_end = PastTheEnd::kShortRead)
      : bytes_(std::move(bytes)), past_the_end_(past_the_end) {}

  void Seek(uint32_t offset) override { position_ = offset; }
  void ReadBlock(uint8_t* buffer, uint32_t count) override;

  // Every position query from now on fails with error, as a device's might.
  void FailPositionQueries(uint32_t error) { position_error_ = error; }

  // Every read request, in order.
  const std::vector<Read>& reads() const { return reads_; }
  // One past the last byte that any read reached.
  uint32_t furthest() const { return furthest_; }

 private:
  uint32_t QueryPosition() override;

  std::string bytes_;
  PastTheEnd past_the_end_;
  uint32_t position_ = 0;
  uint32_t furthest_ = 0;
  uint32_t position_error_ = 0;
  std::vector<Read> reads_;
};

}  // namespace trelvik::testing

#endif  // TRELVIK_TESTS_SUPPORT_MEMORY_FILE_H_
