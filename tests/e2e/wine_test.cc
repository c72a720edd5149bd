// What only the Windows programs have, under Wine: the start by Wine itself,
// as a user on Linux starts trelvik.exe, and the stop on each kind of
// processor exception.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_harness.h"
#include "e2e_host-wine.h"

namespace trelvik::tests {
namespace {

// As a user on Linux starts it: wine trelvik.exe, with Wine's own quoting.
TEST(EndToEndUnderWine, StartedByWineItselfPrintsTheTypicalRun) {
  Sandbox sandbox;
  sandbox.Make({"sample.avi", ReadFile(SamplePath())});
  const RunResult run =
      RunCommand(sandbox.dir(),
                 {WineLoader(), ProgramPath(), "sample.avi", "-ct8", "-cb8"},
                 Output::kPipe);
  EXPECT_EQ(run.exit_code, 124);
  EXPECT_EQ(run.out,
            kBanner + Opened("sample.avi") + kAvi +
                Result("320x240", "Top=8 Bottom=8 Left=0 Right=0", 123, 124))
      << Visible(run.out);
}

struct Exception {
  const char* kind;
  int number;
  // Only x86 has an instruction that traps on a signed overflow.
  bool x86_only = false;
};

// The program never raises a processor exception itself; a probe set up the
// same way raises each kind, and the top-level handler must stop on it with
// its number, at the address the system reported (which the probe's
// first-chance handler writes down). The floating-point kinds come from both
// units: the x87 reports each under its own code, SSE all under one.
class ProcessorException : public ::testing::TestWithParam<Exception> {};

TEST_P(ProcessorException, EndsInTheStopWithItsNumberAtItsAddress) {
  const Exception& exception = GetParam();
  Sandbox sandbox;
  const RunResult run =
      RunCommand(sandbox.dir(),
                 {WineLoader(), HelperPath("exception_probe.exe"),
                  exception.kind, "address"},
                 Output::kPipe);
  EXPECT_EQ(run.exit_code, exception.number);
  ASSERT_TRUE(MatchesOutput(Report(exception.number), run.out))
      << Visible(run.out);
  const std::string address = ReadFile(sandbox.dir() + "/address");
  EXPECT_EQ(run.out.substr(21, 8), address);
}

// clang-format off
const Exception kExceptions[] = {
    {"integer-division", 200},
    {"integer-overflow", 215, true},
    {"x87-division", 200},
    {"x87-invalid", 207},
    {"x87-overflow", 205},
    {"x87-underflow", 206},
    {"sse-division", 200},
    {"sse-invalid", 207},
    {"sse-division-after-masked-invalid", 200},
    {"sse-overflow", 205},
    {"sse-underflow", 206},
    {"stack-overflow", 202},
    {"access-violation", 216},
    {"illegal-instruction", 217},
};
// clang-format on

std::vector<Exception> ExceptionsOfThisProcessor() {
  std::vector<Exception> exceptions;
  for (const Exception& exception : kExceptions)
    if (!exception.x86_only || WindowsProcessor() == "x86")
      exceptions.push_back(exception);
  return exceptions;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ProcessorException,
                         ::testing::ValuesIn(ExceptionsOfThisProcessor()),
                         [](const auto& test) {
                           std::string name = test.param.kind;
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
}  // namespace trelvik::tests
