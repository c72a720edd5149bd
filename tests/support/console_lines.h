// trelvik's fixed console lines as the tests expect them, read from
// tests/data/console-lines.txt, where each is written once for every test
// that compares output and for the manual check.
#ifndef TRELVIK_TESTS_SUPPORT_CONSOLE_LINES_H_
#define TRELVIK_TESTS_SUPPORT_CONSOLE_LINES_H_

#include <string>
#include <string_view>

namespace trelvik::tests {

// The folder of the test data: as built, or where TRELVIK_E2E_DATA says (the
// unprivileged run works on a copy).
std::string TestDataPath();

// The line of that name, without its CR LF. A name that the file does not
// hold ends the test program: no test may compare against an empty line.
std::string ConsoleText(std::string_view name);

// text with the first placeholder (a word in capitals, such as NAME) put
// in by value.
std::string Filled(std::string text, std::string_view placeholder,
                   std::string_view value);

}  // namespace trelvik::tests

#endif  // TRELVIK_TESTS_SUPPORT_CONSOLE_LINES_H_
