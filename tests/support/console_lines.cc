/*
 * Loads console-lines.txt once into a map from name to text and answers lookups from it, ending
 * the whole test program when a name is missing. Filled then puts a value in place of a
 * placeholder.
 */
#include "console_lines.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

namespace trelvik::tests {
namespace {

const std::map<std::string, std::string, std::less<>>& Lines() {
  // The map is built on first use and never freed, so the reference stays valid to the end of the
  // program.
  static const auto* const lines = [] {
    auto* read = new std::map<std::string, std::string, std::less<>>;
    std::ifstream file(TestDataPath() + "/console-lines.txt", std::ios::binary);
    for (std::string line; std::getline(file, line);) {
      const size_t blank = line.find(' ');
      // Empty lines, lines starting with # and lines without a space hold no entry. For a name
      // given twice, the later line wins.
      if (line.empty() || line[0] == '#' || blank == std::string::npos)
        continue;
      (*read)[line.substr(0, blank)] = line.substr(blank + 1);
    }
    return read;
  }();
  return *lines;
}

}  // namespace

std::string TestDataPath() {
  const char* value = std::getenv("TRELVIK_E2E_DATA");
  // An empty TRELVIK_E2E_DATA counts as unset, and the built-in path is used.
  return value != nullptr && *value != '\0' ? value : TRELVIK_TEST_DATA;
}

std::string ConsoleText(std::string_view name) {
  const auto found = Lines().find(name);
  if (found == Lines().end()) {
    std::fprintf(stderr, "%s/console-lines.txt holds no line '%.*s'\n",
                 TestDataPath().c_str(), static_cast<int>(name.size()),
                 name.data());
    std::abort();
  }
  return found->second;
}

std::string Filled(std::string text, std::string_view placeholder,
                   std::string_view value) {
  const size_t at = text.find(placeholder);
  // Only the first occurrence is replaced, and text without the placeholder comes back unchanged.
  if (at != std::string::npos) text.replace(at, placeholder.size(), value);
  return text;
}

}  // namespace trelvik::tests
