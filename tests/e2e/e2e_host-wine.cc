// The end-to-end harness's host for trelvik.exe under Wine: the program is
// started by command_line_runner.exe, which hands it exactly the case's
// command line, in the Wine prefix of the test run.
#include "e2e_host-wine.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "e2e_harness.h"

namespace trelvik::tests {

const Host kThisHost = Host::kWindows;

std::string WineLoader() { return TRELVIK_WINE; }

std::string_view WindowsProcessor() { return TRELVIK_WINDOWS_PROCESSOR; }

std::string HelperPath(std::string_view name) {
  return std::filesystem::path(ProgramPath()).replace_filename(name).string();
}

namespace {

std::string Hex(std::string_view bytes) {
  std::string hex;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    hex += "0123456789ABCDEF"[byte >> 4];
    hex += "0123456789ABCDEF"[byte & 0xF];
  }
  return hex;
}

// The case's command line as a Windows user types it.
std::string CommandLine(const Case& c) {
  if (!c.command_line.empty()) return c.command_line;
  std::string line = "trelvik.exe";
  for (const std::string& arg : c.args)
    line += arg.find(' ') == std::string::npos ? " " + arg : " \"" + arg + "\"";
  return line;
}

// Wine's default drive Z: is the root of the host's file system.
std::string WindowsPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

}  // namespace

std::vector<std::string> Command(const Case& c) {
  std::vector<std::string> command = {
      WineLoader(), HelperPath("command_line_runner.exe"),
      Hex(WindowsPath(ProgramPath())), Hex(CommandLine(c))};
  if (c.output == Output::kClosed) command.push_back("no-stdout");
  return command;
}

void PrepareChild() {
  // One prefix, made once per test run (or the unprivileged user's own);
  // quiet, without the dialogs that Mono and Gecko would bring, and without
  // the menu builder, which would write menu entries into the home folder.
  setenv("WINEPREFIX",
         FromEnvironment("TRELVIK_E2E_WINEPREFIX", TRELVIK_WINE_PREFIX).c_str(),
         1);
  setenv("WINEDEBUG", "-all", 1);
  setenv("WINEDLLOVERRIDES", "mscoree,mshtml,winemenubuilder.exe=d", 1);
}

}  // namespace trelvik::tests
