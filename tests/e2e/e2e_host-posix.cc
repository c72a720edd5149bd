// The end-to-end harness's host for the native trelvik: the program started
// directly, or under strace when a case makes system calls fail.
#include "e2e_harness.h"

namespace trelvik::tests {

const Host kThisHost = Host::kPosix;

std::vector<std::string> Command(const Case& c) {
  std::vector<std::string> command;
  if (!c.strace.empty()) {
    // Quiet, and without a trace: only the injected failures count.
    command = {TRELVIK_STRACE, "-o", "/dev/null", "--quiet=all"};
    command.insert(command.end(), c.strace.begin(), c.strace.end());
  }
  command.push_back(ProgramPath());
  command.insert(command.end(), c.args.begin(), c.args.end());
  return command;
}

void PrepareChild() {}

}  // namespace trelvik::tests
