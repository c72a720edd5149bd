// The native trelvik on the real-muxer fixtures cut short: at every length
// of their first few hundred bytes and at a sample of longer ones, each run
// must end in the short read (100) until the program has every byte it
// reads, and then print what the whole file gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "container_model.h"
#include "e2e_harness.h"
#include "real_files.h"

namespace trelvik::tests {
namespace {

// The runs on whole fixtures without crops.
std::vector<ExpectedRun> UncroppedRuns() {
  std::vector<ExpectedRun> runs = ExpectedRuns();
  std::erase_if(runs,
                [](const ExpectedRun& run) { return run.args.size() != 1; });
  return runs;
}

struct Expected {
  std::string out;
  int exit_code;
};

// What the program must do with the first n bytes of the fixture.
Expected ForLength(const ExpectedRun& run, const std::string& bytes, size_t n) {
  const std::string head = kBanner + Opened(run.args.front());
  if (n < 16) return {head + Report(100), 100};  // the sniff reads 16 bytes
  // The line that names the file's kind, and the stop right after it.
  const std::string kind = run.out.substr(
      head.size(), run.out.find("\r\n", head.size()) + 2 - head.size());
  const Expected stopped = {head + kind + Report(100), 100};
  const Expected whole = {run.out, run.exit_code};
  if (kind != kMpg)
    return n < 70 ? stopped : whole;  // width and height end at 70
  // The scan reads up to the sequence header code it finds and the three
  // bytes behind it; without one, up to its end.
  const size_t code = SequenceHeaderFound(bytes);
  if (code != std::string::npos) return n < code + 7 ? stopped : whole;
  return n < kScanEnd ? stopped : whole;
}

// Every length up to a few hundred bytes, then a sample up to the whole
// file, with the scan limit's edges.
std::vector<size_t> Lengths(size_t size) {
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= std::min<size_t>(size, 400); ++n)
    lengths.push_back(n);
  for (size_t n = 401; n < size; n += 997) lengths.push_back(n);
  for (size_t n : {size_t{15999}, size_t{16000}, size_t{16001}, size - 1})
    if (n > 400 && n < size) lengths.push_back(n);
  lengths.push_back(size);
  return lengths;
}

class Prefixes : public ::testing::TestWithParam<ExpectedRun> {};

TEST_P(Prefixes, EveryLengthEndsAsTheBehaviourSays) {
  const ExpectedRun& run = GetParam();
  ASSERT_EQ(run.problem, "");
  const std::string& fixture = run.args.front();
  const std::string bytes = ReadFile(TestDataPath() + "/" + fixture);
  ASSERT_GT(bytes.size(), 400u);
  Sandbox sandbox;
  const Case c = {.shows = run.shows.c_str(),
                  .name = run.name,
                  .args = run.args,
                  .out = "",
                  .exit_code = 0};
  int failures = 0;
  for (const size_t n : Lengths(bytes.size())) {
    sandbox.Make({fixture, bytes.substr(0, n)});
    const RunResult result =
        RunCommand(sandbox.dir(), Command(c), Output::kPipe);
    const Expected expected = ForLength(run, bytes, n);
    const bool right = result.exited &&
                       result.exit_code == expected.exit_code &&
                       MatchesOutput(expected.out, result.out);
    EXPECT_TRUE(right) << "first " << n << " bytes: exit code "
                       << result.exit_code << ", signal " << result.signal
                       << ", output:\n"
                       << Visible(result.out);
    // A fault shows at the first few lengths; the rest would only repeat it.
    if (!right && ++failures == 3) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Cut, Prefixes, ::testing::ValuesIn(UncroppedRuns()),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace trelvik::tests
