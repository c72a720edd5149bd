#include "runtime/input_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "container/frame_size_reader.h"
#include "file_operations.h"
#include "runtime/error_numbers.h"
#include "runtime/io_result.h"

namespace trelvik {
namespace {

// A file behind a descriptor, as the system serves it: bytes up to its end,
// a refusal (error) of every read that starts at or after bad_from, at most
// max_per_read bytes a request, and, for a file still being written, fewer
// bytes at one operation than at a later one. It counts the requests of each
// kind.
class FakeRequests final : public FileRequests {
 public:
  explicit FakeRequests(std::string bytes) : bytes_(std::move(bytes)) {}

  void FailFrom(uint64_t bad_from, uint32_t error) {
    bad_from_ = bad_from;
    error_ = error;
  }
  void set_max_per_read(uint32_t max) { max_per_read_ = max; }
  // The file ends after size bytes until told otherwise, as a file that is
  // still being written.
  void set_size(size_t size) { size_ = size; }
  int requests() const { return reads + reads_at; }

  uint32_t Read(uint8_t* buffer, uint32_t count, uint32_t* delivered) override {
    ++reads;
    const uint32_t error = Serve(offset_, buffer, count, delivered);
    if (error == 0) offset_ += *delivered;
    return error;
  }
  uint32_t ReadAt(uint64_t offset, uint8_t* buffer, uint32_t count,
                  uint32_t* delivered) override {
    ++reads_at;
    return Serve(offset, buffer, count, delivered);
  }
  uint32_t SeekTo(uint32_t offset) override {
    ++seeks;
    offset_ = offset;
    return 0;
  }
  uint32_t Tell(uint32_t* position) override {
    ++tells;
    *position = static_cast<uint32_t>(offset_);
    return 0;
  }
  bool Close() override { return !refuse_close; }

  int reads = 0;
  int reads_at = 0;
  int seeks = 0;
  int tells = 0;
  bool refuse_close = false;

 private:
  uint32_t Serve(uint64_t at, uint8_t* buffer, uint32_t count,
                 uint32_t* delivered) const {
    if (at >= bad_from_) return error_;
    const uint64_t end = std::min<uint64_t>({size_, bytes_.size(), bad_from_});
    const uint64_t n =
        std::min<uint64_t>({count, max_per_read_, end > at ? end - at : 0});
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at), n, buffer);
    *delivered = static_cast<uint32_t>(n);
    return 0;
  }

  std::string bytes_;
  uint64_t offset_ = 0;
  uint64_t bad_from_ = std::numeric_limits<uint64_t>::max();
  uint32_t error_ = 0;
  uint32_t max_per_read_ = std::numeric_limits<uint32_t>::max();
  size_t size_ = std::numeric_limits<size_t>::max();
};

using tests::EveryOperationOfARun;
using tests::Operation;
using tests::OperationOutcome;
using tests::PatternBytes;
using tests::RunOperations;

// The file read ahead and the reader that makes one request per operation,
// each over its own stand-in for the system serving the same bytes.
struct TwoReaders {
  explicit TwoReaders(size_t size)
      : ahead(PatternBytes(size)), plain(PatternBytes(size)) {}
  void FailFrom(uint64_t bad_from, uint32_t error) {
    ahead.FailFrom(bad_from, error);
    plain.FailFrom(bad_from, error);
  }
  // Runs every operation of a run on both, and expects the same outcome,
  // operation by operation, up to where a run stops. before(system, i), if
  // given, changes each system before operation i.
  void ExpectSameOutcomes(
      const std::function<void(FakeRequests&, size_t)>& before = nullptr) {
    const std::vector<Operation> operations = EveryOperationOfARun();
    const auto on = [&](FakeRequests& system) {
      return before ? std::function<void(size_t)>(
                          [&](size_t i) { before(system, i); })
                    : nullptr;
    };
    std::array<uint8_t, kFurthestRead> window;
    InputFile file(window);
    file.OpenOn(ahead, {.disk = true});
    InputFile one_by_one({});
    one_by_one.OpenOn(plain, FileKind{});
    const std::vector<OperationOutcome> expected =
        RunOperations(one_by_one, operations, on(plain));
    const std::vector<OperationOutcome> actual =
        RunOperations(file, operations, on(ahead));
    ASSERT_EQ(actual.size(), expected.size()) << "stopped at another operation";
    for (size_t i = 0; i < expected.size(); ++i)
      ASSERT_EQ(actual[i], expected[i]) << "operation " << i;
  }

  FakeRequests ahead;
  FakeRequests plain;
};

TEST(InputFileReadAhead, GivesWhatOneRequestPerOperationGivesWithOneRead) {
  for (const size_t size : tests::SizesAroundTheEdges()) {
    SCOPED_TRACE(size);
    TwoReaders readers(size);
    readers.ExpectSameOutcomes();
    FakeRequests& ahead = readers.ahead;
    // One request for the window; a file that ends before the run has what
    // it needs takes one more, which finds the end. An empty file ends at
    // the first.
    EXPECT_EQ(ahead.requests(), size == 0 || size >= kFurthestRead ? 1 : 2);
    EXPECT_EQ(ahead.seeks, 0);
    EXPECT_EQ(ahead.tells, 0);
  }
}

TEST(InputFileReadAhead, MeetsAReadErrorWhereOneRequestPerOperationMeetsIt) {
  // The system refuses every byte from bad_from on: reading on into the
  // window stops there without a word, and the error comes at the first
  // operation that needs such a byte, which asks for it itself; from 16,003
  // on, no run ever meets it. The numbers are the hosts' own: EIO, and
  // ERROR_CRC (23) from a bad sector on Windows.
  const struct {
    uint64_t bad_from;
    int requests;  // the window's, its refused read on, the operation's own
  } cases[] = {{0, 2},    {1, 3},     {15, 3},    {16, 3},
               {64, 3},   {65, 3},    {69, 3},    {70, 3},
               {1000, 3}, {15999, 3}, {16002, 3}, {kFurthestRead, 1}};
  for (const auto& c : cases) {
    for (const uint32_t error : {uint32_t{EIO}, uint32_t{23}}) {
      SCOPED_TRACE(c.bad_from);
      TwoReaders readers(26624);
      readers.FailFrom(c.bad_from, error);
      readers.ExpectSameOutcomes();
      EXPECT_EQ(readers.ahead.requests(), c.requests);
    }
  }
}

TEST(InputFileReadAhead, ReadsOnWhenTheSystemDeliversLess) {
  TwoReaders readers(26624);
  readers.ahead.set_max_per_read(4096);
  readers.ExpectSameOutcomes();
  EXPECT_EQ(readers.ahead.requests(), 4);  // 16,003 bytes in pieces of 4096
}

TEST(InputFileReadAhead, ReadsOnAFileThatGrowsWhileItIsRead) {
  // A file still being written (a capture, a download) holds more at a
  // later operation than at the sniff's: the end that the window met then is
  // not kept.
  for (const size_t first : {16u, 50u, 69u, 16002u}) {
    SCOPED_TRACE(first);
    TwoReaders readers(26624);
    readers.ahead.set_size(first);
    readers.plain.set_size(first);
    readers.ExpectSameOutcomes([](FakeRequests& system, size_t i) {
      if (i == 2) system.set_size(26624);  // after the seek and the block
    });
    EXPECT_EQ(readers.ahead.requests(), 2);
  }
}

TEST(InputFile, MakesOneRequestPerOperationOnAnythingButADiskFile) {
  const std::vector<Operation> operations = EveryOperationOfARun();
  FakeRequests device(PatternBytes(26624));
  std::array<uint8_t, kFurthestRead> window;
  InputFile file(window);
  file.OpenOn(device, FileKind{});
  RunOperations(file, operations);
  const auto count = [&](Operation::Kind kind) {
    return std::count_if(operations.begin(), operations.end(),
                         [kind](const Operation& o) { return o.kind == kind; });
  };
  EXPECT_EQ(device.reads, count(Operation::kRead));
  EXPECT_EQ(device.seeks, count(Operation::kSeek));
  EXPECT_EQ(device.tells, count(Operation::kPosition));
  EXPECT_EQ(device.reads_at, 0);
}

TEST(InputFile, ServesNothingOnceClosed) {
  // Error 103 for every operation on a closed file, the window's bytes too;
  // a refused close is 1 and still closes.
  FakeRequests system(PatternBytes(100));
  std::array<uint8_t, kFurthestRead> window;
  InputFile file(window);
  file.OpenOn(system, {.disk = true});
  SetIoResult(0);
  EXPECT_EQ(file.ReadByte(), PatternBytes(1)[0]);
  file.Close();
  EXPECT_EQ(TakeIoResult(), 0u);
  file.ReadByte();
  EXPECT_EQ(TakeIoResult(), error::kFileNotOpen);
  file.Position();
  EXPECT_EQ(TakeIoResult(), error::kFileNotOpen);
  file.Seek(0);
  EXPECT_EQ(TakeIoResult(), error::kFileNotOpen);
  file.Close();
  EXPECT_EQ(TakeIoResult(), error::kFileNotOpen);

  system.refuse_close = true;
  file.OpenOn(system, FileKind{});
  file.Close();
  EXPECT_EQ(TakeIoResult(), error::kCloseRefused);
  file.Position();
  EXPECT_EQ(TakeIoResult(), error::kFileNotOpen);
}

}  // namespace
}  // namespace trelvik
