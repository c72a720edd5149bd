/*
 * Lists and replays against an InputFile the operations a run makes, recording for each one the
 * bytes, position and I/O result it left, and supplies patterned bytes and edge sizes to build
 * test files from.
 */
#include "file_operations.h"

#include "runtime/io_result.h"

namespace trelvik::tests {

std::vector<Operation> EveryOperationOfARun() {
  std::vector<Operation> run = {
      {Operation::kSeek, 0}, {Operation::kRead, 16}, {Operation::kSeek, 64},
      {Operation::kRead, 1}, {Operation::kRead, 1},  {Operation::kSeek, 68},
      {Operation::kRead, 1}, {Operation::kRead, 1},  {Operation::kSeek, 0}};
  // These reads take bytes 0 to 3; the loop then reads one byte and asks the position, so after
  // byte 4 the position is 5 and after byte 15999 it is 16000, matching the loop's value.
  for (int i = 0; i < 4; ++i) run.push_back({Operation::kRead, 1});
  for (uint32_t position = 5; position <= 16000; ++position) {
    run.push_back({Operation::kRead, 1});
    run.push_back({Operation::kPosition});
  }
  for (int i = 0; i < 3; ++i) run.push_back({Operation::kRead, 1});
  return run;
}

std::vector<OperationOutcome> RunOperations(
    InputFile& file, const std::vector<Operation>& operations,
    const std::function<void(size_t)>& before) {
  std::vector<OperationOutcome> outcomes;
  SetIoResult(0);
  for (const Operation& operation : operations) {
    if (before) before(outcomes.size());
    OperationOutcome outcome;
    switch (operation.kind) {
      case Operation::kSeek:
        file.Seek(operation.value);
        break;
      case Operation::kRead:
        if (operation.value == 1) {
          outcome.bytes = {file.ReadByte()};
        } else {
          outcome.bytes.resize(operation.value);
          file.ReadBlock(outcome.bytes.data(), operation.value);
        }
        break;
      case Operation::kPosition:
        outcome.position = file.Position();
        break;
    }
    outcome.error = TakeIoResult();
    outcomes.push_back(outcome);
    // A nonzero result ends the list, with that operation's outcome kept last.
    if (outcome.error != 0) break;
  }
  return outcomes;
}

std::string PatternBytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

std::vector<size_t> SizesAroundTheEdges() {
  return {0,   1,     15,    16,    64,    69,    70,
          200, 15999, 16000, 16002, 16003, 16004, 26624};
}

}  // namespace trelvik::tests
