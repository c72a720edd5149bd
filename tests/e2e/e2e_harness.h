// The end-to-end harness: runs the built trelvik (or trelvik.exe under Wine)
// in a folder of its own, with its standard output wherever a case says, and
// gives back the whole output and the exit code. Cases are data (what they
// show, the files they need, the arguments, the expected bytes and exit code,
// where the standard output goes, which system calls strace makes fail); the
// test files hold them, written with designated initializers so that a case
// spells only what differs from the defaults.
//
// In expected output, '?' stands for one upper-case hexadecimal digit: the
// eight digits of an error address depend on the build, not on the input.
//
// The harness is linked with one host file: e2e_host-posix.cc for the native
// trelvik, e2e_host-wine.cc for trelvik.exe run under Wine. Most cases hold
// on both; a case tagged with a host holds only there, because it rests on
// what that host does: its error numbers, its file names, its command line.
#ifndef TRELVIK_TESTS_E2E_HARNESS_H_
#define TRELVIK_TESTS_E2E_HARNESS_H_

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console_lines.h"

namespace trelvik::tests {

// Where the program's standard output goes.
enum class Output {
  kPipe,               // read by the harness
  kFile,               // a regular file, read back afterwards
  kClosed,             // descriptor 1 closed
  kDevNull,            // a character device that takes everything
  kDevFull,            // a character device on which every write fails (ENOSPC)
  kBrokenPipe,         // a pipe whose reader has gone away
  kFileOverSizeLimit,  // a regular file, under ulimit -f 0
};

struct File {
  // kUnreadable: no permission at all, which only binds a user other than
  // root; a case with such a file is skipped when the harness runs as root.
  enum class Kind { kRegular, kReadOnly, kUnreadable, kDirectory, kFifo };
  std::string name;  // relative to the case's folder; parents are made
  std::string bytes;
  Kind kind = Kind::kRegular;
};

enum class Host { kAny, kPosix, kWindows };

struct Case {
  const char* shows;  // one line saying what the case shows
  std::string name;   // the test's name
  std::vector<File> files = {};
  std::vector<std::string> args = {};
  std::string out;  // the whole standard output
  int exit_code;
  Output output = Output::kPipe;
  Host host = Host::kAny;
  // On Windows, the whole command line as a user types it; without one it is
  // made from the program's name and the args, quoting those with blanks.
  std::string command_line = "";
  // Options that make strace run the program with system calls failing
  // (POSIX; the case is skipped where strace is missing).
  std::vector<std::string> strace = {};
};

// Where the program and the sample are: as built, or where the environment
// says (TRELVIK_E2E_BINARY, TRELVIK_E2E_SAMPLE; the test data's folder is
// TestDataPath, TRELVIK_E2E_DATA) for the unprivileged run, which works on
// copies.
std::string ProgramPath();
std::string SamplePath();
// An environment variable's value, or built_in when it is unset or empty.
std::string FromEnvironment(const char* variable, const char* built_in);

// Given by the host file (e2e_host-posix.cc or e2e_host-wine.cc).
// The host that the program runs on.
extern const Host kThisHost;
// The command that runs the case's program on this host.
std::vector<std::string> Command(const Case& c);
// Called in the child process just before it starts the command.
void PrepareChild();

// The program's lines, as the expected output is written, from the fixed
// lines of tests/data/console-lines.txt.
inline std::string Line(std::string_view text) {
  return std::string(text) + "\r\n";
}

inline const std::string kBanner =
    Line("") + Line(ConsoleText("banner")) + Line("");
inline const std::string kUsage =
    Line(ConsoleText("usage")) + Line(ConsoleText("usage-values"));
inline const std::string kCannotOpen = Line(ConsoleText("cannot-open"));
inline const std::string kCannotRead = Line(ConsoleText("cannot-read"));
inline const std::string kAvi = Line(ConsoleText("avi"));
inline const std::string kMpg = Line(ConsoleText("mpg"));
inline const std::string kUnknown = Line(ConsoleText("unknown"));
inline constexpr std::string_view kNoCrops = "Top=0 Bottom=0 Left=0 Right=0";

std::string Opened(std::string_view name);
// A name of about 4000 bytes in nested folders: long enough that the run's
// output no longer fits the console buffer, short enough for a POSIX host to
// open (Windows takes no name this long).
std::string LongName();
// The report line of the stop with this number, any address.
std::string Report(int number);
// The resolution line of WxH, and the cropping line of Top=T ... Right=R.
std::string Resolution(std::string_view resolution);
std::string Cropping(std::string_view crops);
// The four lines from the resolution to the calculated vertical size.
std::string Result(std::string_view resolution, std::string_view crops, int raw,
                   int calculated);
// The whole output of the typical run: in.avi, an AVI file of 320x240, with
// -ct8 -cb8 (124).
std::string TypicalRun();

std::string ReadFile(const std::string& path);

// A folder of its own for each run, removed afterwards.
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::string& dir() const { return dir_; }
  void Make(const File& file) const;

 private:
  std::string dir_;
};

struct RunResult {
  std::string out;
  bool exited = false;
  int exit_code = -1;
  int signal = 0;
};

// Runs the command (argv[0] a path) in dir and waits for it to end: a run
// that hangs is ended by the test's CTest TIMEOUT.
RunResult RunCommand(const std::string& dir,
                     const std::vector<std::string>& command, Output output);

// Runs the case in a sandbox holding its files.
RunResult RunCase(const Case& c);

// Runs the case and checks that it ends as the case says.
void ExpectCase(const Case& c);

// True when actual is expected, with each '?' in expected standing for one
// upper-case hexadecimal digit.
bool MatchesOutput(const std::string& expected, const std::string& actual);

// Shows control bytes so that a difference in line ends is visible.
std::string Visible(const std::string& bytes);

// Names the case in test listings rather than dumping its bytes.
inline void PrintTo(const Case& c, std::ostream* os) { *os << c.shows; }

}  // namespace trelvik::tests

#endif  // TRELVIK_TESTS_E2E_HARNESS_H_
