// The runs on the real-muxer fixtures in tests/data, read from their
// expected outputs in tests/data/expected: one file per run, of three lines
// and the output itself:
//
//   # what the run shows
//   $ trelvik FIXTURE [CROPS...]
//   exit EXIT_CODE
//   the whole standard output, byte for byte
//
// so that a new fixture is a new file there, and the sizes that
// make-fixtures.sh asked its muxer for, which the runs are checked against.
#ifndef TRELVIK_TESTS_E2E_REAL_FILES_H_
#define TRELVIK_TESTS_E2E_REAL_FILES_H_

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace trelvik::tests {

struct ExpectedRun {
  std::string shows;
  std::string name;               // the expected file's name, a test name
  std::vector<std::string> args;  // the fixture's name first
  int exit_code = 0;
  std::string out;
  std::string problem;  // what is wrong with the file, if anything
};

// Names the run in test listings rather than dumping its bytes.
inline void PrintTo(const ExpectedRun& run, std::ostream* os) {
  *os << run.shows;
}

// Every run in tests/data/expected, in the order of their names.
std::vector<ExpectedRun> ExpectedRuns();

// WIDTHxHEIGHT by fixture name, for each file that make-fixtures.sh makes
// from a test picture of that size.
std::map<std::string, std::string> FixtureSizes();

}  // namespace trelvik::tests

#endif  // TRELVIK_TESTS_E2E_REAL_FILES_H_
