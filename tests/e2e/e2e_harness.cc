// The end-to-end harness.
#include "e2e_harness.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace trelvik::tests {

using namespace std::string_literals;

namespace {

// Whether the harness runs as root, whom no file permission binds.
bool RunsAsRoot() { return geteuid() == 0; }

}  // namespace

std::string FromEnvironment(const char* variable, const char* built_in) {
  const char* value = getenv(variable);
  return value != nullptr && *value != '\0' ? value : built_in;
}

std::string ProgramPath() {
  return FromEnvironment("TRELVIK_E2E_BINARY", TRELVIK_BINARY);
}
std::string SamplePath() {
  return FromEnvironment("TRELVIK_E2E_SAMPLE", TRELVIK_SAMPLE);
}
std::string Opened(std::string_view name) {
  return Line(Filled(ConsoleText("opened"), "NAME", name));
}

std::string LongName() {
  std::string name;
  // Sixteen folders of 249 bytes, each followed by a slash, make 4000 bytes, and in.avi brings the
  // name to 4006; no single folder name reaches 255 bytes.
  for (int i = 0; i < 16; ++i) name += std::string(249, 'd') + "/";
  return name + "in.avi";
}

std::string Report(int number) {
  std::string field = std::to_string(number);
  // Right-aligns the number in three columns, so 5 becomes two blanks and 5, and 29 becomes a
  // blank and 29.
  field.insert(0, 3 - field.size(), ' ');
  return Filled(Filled(ConsoleText("report"), "NNN", field), "XXXXXXXX",
                "????????") +
         "\0\r\n"s;
}

std::string Resolution(std::string_view resolution) {
  return Line(Filled(ConsoleText("resolution"), "WxH", resolution));
}

std::string Cropping(std::string_view crops) {
  return Line(
      Filled(ConsoleText("cropping"), "Top=T Bottom=B Left=L Right=R", crops));
}

std::string Result(std::string_view resolution, std::string_view crops, int raw,
                   int calculated) {
  // Resolution and Cropping also build the first two lines on their own, for cases that stop
  // between the cropping line and the raw size.
  return Resolution(resolution) + Cropping(crops) +
         Line(Filled(ConsoleText("raw"), "N", std::to_string(raw))) +
         Line(Filled(ConsoleText("calculated"), "N",
                     std::to_string(calculated)));
}

std::string TypicalRun() {
  return kBanner + Opened("in.avi") + kAvi +
         Result("320x240", "Top=8 Bottom=8 Left=0 Right=0", 123, 124);
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened gives an empty string rather than an error.
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

Sandbox::Sandbox() {
  std::string path =
      (std::filesystem::temp_directory_path() / "trelvik-e2e-XXXXXX").string();
  if (mkdtemp(path.data()) == nullptr) ADD_FAILURE() << "mkdtemp: " << errno;
  dir_ = path;
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(dir_, ignored);
}

void Sandbox::Make(const File& file) const {
  const std::filesystem::path path = std::filesystem::path(dir_) / file.name;
  std::filesystem::create_directories(path.parent_path());
  switch (file.kind) {
    case File::Kind::kDirectory:
      // This fails when the folder already exists, so two entries with one name are caught; ASSERT
      // here returns only from Make.
      ASSERT_TRUE(std::filesystem::create_directory(path));
      break;
    case File::Kind::kFifo:
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
      break;
    case File::Kind::kRegular:
    case File::Kind::kReadOnly:
    case File::Kind::kUnreadable:
      // The temporary stream is closed at the end of this statement, before any permission change,
      // so even an unreadable file gets its bytes.
      std::ofstream(path, std::ios::binary) << file.bytes;
      using std::filesystem::perms;
      if (file.kind == File::Kind::kReadOnly)
        std::filesystem::permissions(
            path, perms::owner_read | perms::group_read | perms::others_read);
      if (file.kind == File::Kind::kUnreadable)
        std::filesystem::permissions(path, perms::none);
      break;
  }
}

namespace {

void RedirectStandardOutput(Output output, int pipe_write, const char* file) {
  int fd = -1;
  switch (output) {
    case Output::kPipe:
    case Output::kBrokenPipe:
      fd = pipe_write;
      break;
    case Output::kFile:
    case Output::kFileOverSizeLimit:
      // O_CLOEXEC closes this descriptor at exec; the copy that dup2 makes on descriptor 1 does
      // not carry the flag and survives into the program.
      fd = open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      break;
    case Output::kDevNull:
      fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
      break;
    case Output::kDevFull:
      fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
      break;
    case Output::kClosed:
      // Under Wine the runner starts trelvik.exe without a handle instead:
      // Wine gives a process whose descriptor 1 is closed a handle all the
      // same. The runner itself prints nothing.
      if (kThisHost == Host::kWindows) {
        fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
        break;
      }
      // Descriptor 1 is left closed rather than redirected, so there is nothing to dup2.
      close(STDOUT_FILENO);
      return;
  }
  dup2(fd, STDOUT_FILENO);
}

}  // namespace

RunResult RunCommand(const std::string& dir,
                     const std::vector<std::string>& command, Output output) {
  int pipe_fds[2] = {-1, -1};
  if (output == Output::kPipe || output == Output::kBrokenPipe) {
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe2: " << errno;
  }
  if (output == Output::kBrokenPipe) {
    // The read end is closed before fork, so no process holds a reader and the program's writes to
    // the pipe fail.
    close(pipe_fds[0]);
    pipe_fds[0] = -1;
  }
  const std::string out_file = dir + "/.stdout";
  std::vector<char*> argv;
  for (const std::string& word : command)
    argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    // The program must guard itself against SIGPIPE and SIGXFSZ, so it
    // starts with their default actions whatever this process does.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    // A file-size limit of 0 makes any write to the output file exceed the limit.
    if (output == Output::kFileOverSizeLimit) {
      const struct rlimit none = {0, 0};
      setrlimit(RLIMIT_FSIZE, &none);
    }
    // _exit skips the exit handlers and stream flushes inherited from the test process; 126 and
    // 127 follow the shell's codes for a command that cannot be run and one not found.
    if (chdir(dir.c_str()) != 0) _exit(126);
    // Standard input is /dev/null, so the program never waits on the terminal.
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    dup2(in, STDIN_FILENO);
    RedirectStandardOutput(output, pipe_fds[1], out_file.c_str());
    PrepareChild();
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent drops its copy of the write end; otherwise the read below would never see end of
  // file.
  if (pipe_fds[1] >= 0) close(pipe_fds[1]);

  RunResult run;
  if (pipe_fds[0] >= 0) {
    char chunk[4096];
    ssize_t got;
    // The pipe is drained before waitpid, so a program whose output exceeds the pipe's buffer is
    // not left blocked while the harness waits on it. read returns 0 once every write end is
    // closed; EINTR retries the read, and other errors end the loop.
    while ((got = read(pipe_fds[0], chunk, sizeof chunk)) != 0) {
      if (got > 0)
        run.out.append(chunk, static_cast<size_t>(got));
      else if (errno != EINTR)
        break;
    }
    close(pipe_fds[0]);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // The file is read only after the program has ended, so all of its writes are in it.
  if (output == Output::kFile || output == Output::kFileOverSizeLimit)
    run.out = ReadFile(out_file);
  run.exited = WIFEXITED(status);
  // exit_code stays -1 for a run ended by a signal, whose number goes to signal instead.
  run.exit_code = run.exited ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return run;
}

bool MatchesOutput(const std::string& expected, const std::string& actual) {
  // Lengths are compared first, so the loop can index actual at every position of expected.
  if (expected.size() != actual.size()) return false;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] == '?') {
      const char c = actual[i];
      // Lower-case hexadecimal digits do not match.
      if (!(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'F')) return false;
    } else if (expected[i] != actual[i]) {
      return false;
    }
  }
  return true;
}

std::string Visible(const std::string& bytes) {
  std::string shown;
  for (char c : bytes) {
    if (c == '\r')
      shown += "\\r";
    else if (c == '\n')
      shown += "\\n\n";
    else if (c == '\0')
      shown += "\\0";
    else
      shown += c;
  }
  return shown;
}

void ExpectCase(const Case& c) {
  SCOPED_TRACE(c.shows);
  // A case that needs strace is skipped when the built-in strace path is empty.
  if (!c.strace.empty() && *TRELVIK_STRACE == '\0')
    GTEST_SKIP() << "strace was not found when the tests were built";
  if (RunsAsRoot() &&
      std::any_of(c.files.begin(), c.files.end(), [](const File& file) {
        return file.kind == File::Kind::kUnreadable;
      }))
    GTEST_SKIP() << "root reads any file; the unprivileged run covers this";
  const RunResult run = RunCase(c);
  // A run ended by a signal has no exit code to compare, so the case stops here.
  ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;
  EXPECT_EQ(run.exit_code, c.exit_code);
  EXPECT_TRUE(MatchesOutput(c.out, run.out)) << "expected:\n"
                                             << Visible(c.out) << "\nactual:\n"
                                             << Visible(run.out);
}

RunResult RunCase(const Case& c) {
  // The sandbox lives until RunCommand returns, which includes reading back .stdout, and is
  // removed afterwards.
  Sandbox sandbox;
  for (const File& file : c.files) sandbox.Make(file);
  return RunCommand(sandbox.dir(), Command(c), c.output);
}

}  // namespace trelvik::tests
