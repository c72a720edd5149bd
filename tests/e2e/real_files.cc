// Reading the real-file runs and the fixture script.
#include "real_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "e2e_harness.h"

namespace trelvik::tests {
namespace {

// The test name: letters and digits of the file's stem, avimjpeg320x240.
std::string TestName(const std::filesystem::path& path) {
  std::string name = path.stem().string();
  // Drops each character that is not a letter or digit, so a stem like "avi-mjpeg-320x240" becomes
  // "avimjpeg320x240"; the cast to unsigned char keeps isalnum defined for bytes above 127.
  std::erase_if(name, [](unsigned char c) { return !std::isalnum(c); });
  return name;
}

// Takes the first line of text off; false when there is none.
bool TakeLine(std::string& text, std::string& line) {
  const size_t end = text.find('\n');
  // A last line with no newline is never taken, so it stays in text.
  if (end == std::string::npos) return false;
  line = text.substr(0, end);
  // The newline goes too, so the next call starts on the following line.
  text.erase(0, end + 1);
  return true;
}

ExpectedRun Parse(const std::filesystem::path& path) {
  ExpectedRun run;
  run.name = TestName(path);
  std::string text = ReadFile(path.string());
  std::string shows, command, exit;
  // A file without all three prefixed lines still yields a run, marked by problem, which each test
  // asserts empty.
  if (!TakeLine(text, shows) || !TakeLine(text, command) ||
      !TakeLine(text, exit) || !shows.starts_with("# ") ||
      !command.starts_with("$ trelvik ") || !exit.starts_with("exit ")) {
    run.problem = "does not start with '# ', '$ trelvik ' and 'exit ' lines";
    return run;
  }
  run.shows = shows.substr(2);
  // Skips the ten characters of "$ trelvik " and splits the rest on whitespace, so no argument can
  // hold a space.
  std::istringstream words(command.substr(10));
  for (std::string word; words >> word;) run.args.push_back(word);
  // std::stoi throws when no number follows "exit ".
  run.exit_code = std::stoi(exit.substr(5));
  run.out = text;
  if (run.args.empty()) run.problem = "names no fixture";
  return run;
}

}  // namespace

std::vector<ExpectedRun> ExpectedRuns() {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry :
       std::filesystem::directory_iterator(TestDataPath() + "/expected"))
    if (entry.path().extension() == ".out") paths.push_back(entry.path());
  // Directory order is unspecified; sorting gives the runs in name order.
  std::sort(paths.begin(), paths.end());
  std::vector<ExpectedRun> runs;
  for (const auto& path : paths) runs.push_back(Parse(path));
  return runs;
}

std::map<std::string, std::string> FixtureSizes() {
  // make NAME WIDTHxHEIGHT FRAMES [options...]
  std::istringstream script(ReadFile(TestDataPath() + "/make-fixtures.sh"));
  std::map<std::string, std::string> sizes;
  for (std::string line; std::getline(script, line);) {
    std::istringstream words(line);
    std::string command, name, size;
    // For example, "make a.avi 320x240 10" maps a.avi to "320x240"; a later line with the same
    // name replaces the earlier size.
    if (words >> command >> name >> size && command == "make" &&
        size.find('x') != std::string::npos)
      sizes[name] = size;
  }
  return sizes;
}

}  // namespace trelvik::tests
