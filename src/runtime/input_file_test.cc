#include "runtime/input_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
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
// max_per_read bytes a request. It counts the requests of each kind.
class FakeRequests final : public FileRequests {
 public:
  explicit FakeRequests(std::string bytes) : bytes_(std::move(bytes)) {}

  void FailFrom(uint64_t bad_from, uint32_t error) {
    bad_from_ = bad_from;
    error_ = error;
  }
  void set_max_per_read(uint32_t max) { max_per_read_ = max; }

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
    const uint64_t end = std::min<uint64_t>(bytes_.size(), bad_from_);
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
  // operation by operation, up to where a run stops.
  void ExpectSameOutcomes(uint64_t size_at_open) {
    const std::vector<Operation> operations = EveryOperationOfARun();
    std::array<uint8_t, kFurthestRead> window;
    InputFile file(window);
    file.OpenOn(ahead, {.disk = true, .size = size_at_open});
    InputFile one_by_one({});
    one_by_one.OpenOn(plain, FileKind{});
    const std::vector<OperationOutcome> expected =
        RunOperations(one_by_one, operations);
    const std::vector<OperationOutcome> actual =
        RunOperations(file, operations);
    ASSERT_EQ(actual.size(), expected.size()) << "stopped at another operation";
    for (size_t i = 0; i < expected.size(); ++i)
      ASSERT_EQ(actual[i], expected[i]) << "operation " << i;
  }

  FakeRequests ahead;
  FakeRequests plain;
};

// A POSIX host tells the size of a regular file at the open; Windows is not
// asked it.
constexpr uint64_t kSizeUnknown = FileKind::kSizeUnknown;

TEST(InputFileReadAhead, GivesWhatOneRequestPerOperationGivesWithOneRead) {
  for (const size_t size : tests::SizesAroundTheEdges()) {
    for (const uint64_t size_at_open : {uint64_t{size}, kSizeUnknown}) {
      SCOPED_TRACE(size);
      SCOPED_TRACE(size_at_open == kSizeUnknown ? "size unknown" : "size told");
      TwoReaders readers(size);
      readers.ExpectSameOutcomes(size_at_open);
      FakeRequests& ahead = readers.ahead;
      // Without the size, a file shorter than the window takes one more read
      // to find its end.
      EXPECT_EQ(ahead.reads,
                size_at_open == kSizeUnknown && size > 0 && size < kFurthestRead
                    ? 2
                    : 1);
      EXPECT_EQ(ahead.seeks, 0);
      EXPECT_EQ(ahead.tells, 0);
      // Only the read that reaches the end of a short file asks the system.
      EXPECT_EQ(ahead.reads_at, size < kFurthestRead ? 1 : 0);
    }
  }
}

TEST(InputFileReadAhead, MeetsAReadErrorWhereOneRequestPerOperationMeetsIt) {
  // The system refuses every byte from bad_from on: the read-ahead stops
  // there without a word, and the error comes at the first read that needs
  // such a byte; from 16,003 on, no run ever meets it. The numbers are the
  // hosts' own: EIO, and ERROR_CRC (23) from a bad sector on Windows.
  const struct {
    uint64_t bad_from;
    int reads;     // the read-ahead's: the bytes before, then the refusal
    int reads_at;  // the operation that met the error asks again
  } cases[] = {{0, 1, 1},     {1, 2, 1},     {15, 2, 1},
               {16, 2, 1},    {64, 2, 1},    {65, 2, 1},
               {69, 2, 1},    {70, 2, 1},    {1000, 2, 1},
               {15999, 2, 1}, {16002, 2, 1}, {kFurthestRead, 1, 0}};
  for (const auto& c : cases) {
    for (const uint32_t error : {uint32_t{EIO}, uint32_t{23}}) {
      SCOPED_TRACE(c.bad_from);
      TwoReaders readers(26624);
      readers.FailFrom(c.bad_from, error);
      readers.ExpectSameOutcomes(26624);
      EXPECT_EQ(readers.ahead.reads, c.reads);
      EXPECT_EQ(readers.ahead.reads_at, c.reads_at);
    }
  }
}

TEST(InputFileReadAhead, AsksAgainWhenTheSystemDeliversLess) {
  for (const uint64_t size_at_open : {uint64_t{26624}, kSizeUnknown}) {
    TwoReaders readers(26624);
    readers.ahead.set_max_per_read(4096);
    readers.ExpectSameOutcomes(size_at_open);
    EXPECT_EQ(readers.ahead.reads, 4);  // 16,003 bytes in pieces of 4096
  }
}

TEST(InputFileReadAhead, TakesTheEndOfTheFileFromTheSystemNotFromItsSize) {
  // The size told at the open only spares a request; a file that has grown
  // or shrunk since reads the same as with one request per operation.
  const struct {
    size_t size;
    uint64_t size_at_open;
  } cases[] = {{20000, 100}, {50, 20000}, {500, 1}, {16003, 16002}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size_at_open);
    TwoReaders readers(c.size);
    readers.ExpectSameOutcomes(c.size_at_open);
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
  file.OpenOn(system, {.disk = true, .size = 100});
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
