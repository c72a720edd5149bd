#include "runtime/posix_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace trelvik::platform {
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

  int reads = 0;
  int reads_at = 0;
  int seeks = 0;
  int tells = 0;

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

struct Operation {
  enum Kind { kSeek, kRead, kPosition } kind;
  uint32_t value = 0;  // the offset of a seek, the count of a read
};

// Every operation that a run can make, in the order a run makes them: the
// sniff, the AVI reader, and the MPEG scan through to its limit with the
// three size bytes after it.
std::vector<Operation> EveryOperationOfARun() {
  std::vector<Operation> run = {
      {Operation::kSeek, 0}, {Operation::kRead, 16}, {Operation::kSeek, 64},
      {Operation::kRead, 1}, {Operation::kRead, 1},  {Operation::kSeek, 68},
      {Operation::kRead, 1}, {Operation::kRead, 1},  {Operation::kSeek, 0}};
  for (int i = 0; i < 4; ++i) run.push_back({Operation::kRead, 1});
  for (uint32_t position = 5; position <= 16000; ++position) {
    run.push_back({Operation::kRead, 1});
    run.push_back({Operation::kPosition});
  }
  for (int i = 0; i < 3; ++i) run.push_back({Operation::kRead, 1});
  return run;
}

// What one operation gave.
struct Outcome {
  uint32_t error = 0;
  std::string bytes;  // of a read, as many as delivered
  uint32_t position = 0;
  bool operator==(const Outcome&) const = default;
  // The run stops here: an error, or a read that fell short (100).
  bool Stops(const Operation& operation) const {
    return error != 0 || (operation.kind == Operation::kRead &&
                          bytes.size() < operation.value);
  }
};

// The reader that makes one system request per operation.
struct PlainReader {
  FakeRequests& system;
  uint32_t Seek(uint32_t offset) { return system.SeekTo(offset); }
  uint32_t Read(uint8_t* buffer, uint32_t count, uint32_t* delivered) {
    return system.Read(buffer, count, delivered);
  }
  uint32_t Position(uint32_t* position) { return system.Tell(position); }
};

// Runs the operations on a reader (a PosixFile or a PlainReader) up to where
// a run would stop.
template <typename Reader>
std::vector<Outcome> RunOperations(Reader&& reader,
                                   const std::vector<Operation>& operations) {
  std::vector<Outcome> outcomes;
  for (const Operation& operation : operations) {
    Outcome outcome;
    switch (operation.kind) {
      case Operation::kSeek:
        outcome.error = reader.Seek(operation.value);
        break;
      case Operation::kRead: {
        std::vector<uint8_t> buffer(operation.value);
        uint32_t delivered = 0;
        outcome.error = reader.Read(buffer.data(), operation.value, &delivered);
        if (outcome.error == 0)
          outcome.bytes.assign(buffer.begin(), buffer.begin() + delivered);
        break;
      }
      case Operation::kPosition:
        outcome.error = reader.Position(&outcome.position);
        break;
    }
    outcomes.push_back(outcome);
    if (outcome.Stops(operation)) break;
  }
  return outcomes;
}

// Bytes that differ from their neighbours, so that a byte served from the
// wrong place shows.
std::string FileOf(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// Runs every operation on the file read ahead and on the plain reader, and
// expects the same outcome, operation by operation, up to where a run stops.
void ExpectSameAsPlain(FakeRequests& ahead, FakeRequests& plain,
                       uint64_t size_at_open) {
  const std::vector<Operation> operations = EveryOperationOfARun();
  PosixFile file(ahead, true, size_at_open);
  const std::vector<Outcome> expected =
      RunOperations(PlainReader{plain}, operations);
  const std::vector<Outcome> actual = RunOperations(file, operations);
  ASSERT_EQ(actual.size(), expected.size()) << "stopped at another operation";
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(actual[i], expected[i]) << "operation " << i;
}

TEST(PosixFileReadAhead, GivesWhatOneRequestPerOperationGivesWithOneRead) {
  // Around the sniff's block, the AVI bytes and the scan's end.
  for (const size_t size : {0u, 1u, 15u, 16u, 64u, 69u, 70u, 200u, 15999u,
                            16000u, 16002u, 16003u, 16004u, 26624u}) {
    SCOPED_TRACE(size);
    FakeRequests ahead(FileOf(size));
    FakeRequests plain(FileOf(size));
    ExpectSameAsPlain(ahead, plain, size);
    EXPECT_EQ(ahead.reads, 1);
    EXPECT_EQ(ahead.seeks, 0);
    EXPECT_EQ(ahead.tells, 0);
    // Only the read that reaches the end of a short file asks the system.
    EXPECT_EQ(ahead.reads_at, size < kReadAheadSize ? 1 : 0);
  }
}

TEST(PosixFileReadAhead, MeetsAReadErrorWhereOneRequestPerOperationMeetsIt) {
  // The system refuses every byte from bad_from on: the read-ahead stops
  // there without a word, and the error comes at the first read that needs
  // such a byte; from 16,003 on, no run ever meets it.
  const struct {
    uint64_t bad_from;
    int reads;     // the read-ahead's: the bytes before, then the refusal
    int reads_at;  // the operation that met the error asks again
  } cases[] = {{0, 1, 1},
               {1, 2, 1},
               {15, 2, 1},
               {16, 2, 1},
               {64, 2, 1},
               {65, 2, 1},
               {69, 2, 1},
               {70, 2, 1},
               {1000, 2, 1},
               {16002, 2, 1},
               {kReadAheadSize, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bad_from);
    FakeRequests ahead(FileOf(26624));
    FakeRequests plain(FileOf(26624));
    ahead.FailFrom(c.bad_from, EIO);
    plain.FailFrom(c.bad_from, EIO);
    ExpectSameAsPlain(ahead, plain, 26624);
    EXPECT_EQ(ahead.reads, c.reads);
    EXPECT_EQ(ahead.reads_at, c.reads_at);
  }
}

TEST(PosixFileReadAhead, AsksAgainWhenTheSystemDeliversLess) {
  FakeRequests ahead(FileOf(26624));
  FakeRequests plain(FileOf(26624));
  ahead.set_max_per_read(4096);
  ExpectSameAsPlain(ahead, plain, 26624);
  EXPECT_EQ(ahead.reads, 4);  // 16,003 bytes in pieces of 4096
}

TEST(PosixFileReadAhead, TakesTheEndOfTheFileFromTheSystemNotFromItsSize) {
  // The size seen at the open only spares a request; a file that has grown
  // or shrunk since, or one whose size the system cannot tell (0, as under
  // /proc), reads the same as with one request per operation.
  const struct {
    size_t size;
    uint64_t size_at_open;
  } cases[] = {{20000, 100}, {50, 20000}, {500, 0}, {20000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size_at_open);
    FakeRequests ahead(FileOf(c.size));
    FakeRequests plain(FileOf(c.size));
    ExpectSameAsPlain(ahead, plain, c.size_at_open);
  }
}

TEST(PosixFile, MakesOneRequestPerOperationOnAnythingButARegularFile) {
  const std::vector<Operation> operations = EveryOperationOfARun();
  FakeRequests device(FileOf(26624));
  FakeRequests plain(FileOf(26624));
  PosixFile file(device, false, 0);
  EXPECT_EQ(RunOperations(file, operations),
            RunOperations(PlainReader{plain}, operations));
  const auto count = [&](Operation::Kind kind) {
    return std::count_if(operations.begin(), operations.end(),
                         [kind](const Operation& o) { return o.kind == kind; });
  };
  EXPECT_EQ(device.reads, count(Operation::kRead));
  EXPECT_EQ(device.seeks, count(Operation::kSeek));
  EXPECT_EQ(device.tells, count(Operation::kPosition));
  EXPECT_EQ(device.reads_at, 0);
}

}  // namespace
}  // namespace trelvik::platform
