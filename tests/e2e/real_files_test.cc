// trelvik on files written by a real muxer (Debian's ffmpeg; the files and
// the script that made them are in tests/data): AVI files with several codecs
// and sizes, MPEG-1 and MPEG-2 program streams, and files of other kinds
// named as if they were one of those, which are read as AVI. Each run and its
// whole expected output is a file in tests/data/expected (real_files.h).
#include "real_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_harness.h"

namespace trelvik::tests {
namespace {

class RealFiles : public ::testing::TestWithParam<ExpectedRun> {};

TEST_P(RealFiles, PrintWhatTheirExpectedOutputSays) {
  const ExpectedRun& run = GetParam();
  ASSERT_EQ(run.problem, "");
  const std::string& fixture = run.args.front();
  ExpectCase({.shows = run.shows.c_str(),
              .name = run.name,
              .files = {{fixture, ReadFile(TestDataPath() + "/" + fixture)}},
              .args = run.args,
              .out = run.out,
              .exit_code = run.exit_code});
}

INSTANTIATE_TEST_SUITE_P(Whole, RealFiles, ::testing::ValuesIn(ExpectedRuns()),
                         [](const auto& test) { return test.param.name; });

// The expected outputs are checked against what made the fixtures: a file
// that trelvik recognizes must show the size its test picture was made at.
TEST(RealFileExpectations, ShowTheSizesTheFixturesWereMadeAt) {
  const auto sizes = FixtureSizes();
  ASSERT_GT(sizes.size(), 10u) << "make-fixtures.sh was not read";
  for (const ExpectedRun& run : ExpectedRuns()) {
    SCOPED_TRACE(run.name);
    ASSERT_EQ(run.problem, "");
    const std::string& fixture = run.args.front();
    const std::string opened = kBanner + Opened(fixture);
    ASSERT_TRUE(run.out.starts_with(opened)) << Visible(run.out);
    const std::string rest = run.out.substr(opened.size());
    const bool recognized = rest.starts_with(kAvi) || rest.starts_with(kMpg);
    const std::string resolution = Filled(ConsoleText("resolution"), "WxH", "");
    const size_t at = rest.find(resolution);
    if (!recognized || at == std::string::npos) continue;
    ASSERT_TRUE(sizes.contains(fixture))
        << fixture << " is not made by make-fixtures.sh";
    const size_t from = at + resolution.size();
    EXPECT_EQ(rest.substr(from, rest.find("\r\n", from) - from),
              sizes.at(fixture));
  }
}

}  // namespace
}  // namespace trelvik::tests
