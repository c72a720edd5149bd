// Runs every operation of a run on real disk files of trelvik.exe's host,
// once read ahead (as trelvik.exe opens its input) and once with one
// ReadFile or SetFilePointer per operation, and expects the same bytes,
// positions and errors, operation by operation: on files of every length
// around the sniff's block, the AVI bytes and the scan's end, so that the end
// of the file is met at every kind of operation.
//
// The files are made in the temporary folder and removed.
//
// Exit code 0 when every file reads the same, 1 when one does not, 2 when a
// file cannot be made or opened.
#include <windows.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "container/frame_size_reader.h"
#include "file_operations.h"
#include "runtime/input_file.h"
#include "runtime/io_result.h"

namespace {

using namespace trelvik;
using namespace trelvik::tests;

bool Write(const std::string& name, const std::string& bytes) {
  const HANDLE file =
      CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool done =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                nullptr) &&
      written == bytes.size();
  return CloseHandle(file) && done;
}

// 0 when both readings agree, 1 when not, 2 when the file cannot be used.
int Compare(const std::string& name, size_t size) {
  if (!Write(name, PatternBytes(size))) return 2;
  const std::vector<Operation> operations = EveryOperationOfARun();

  std::array<uint8_t, kFurthestRead> window;
  InputFile ahead(window);
  ahead.Open(name);
  if (TakeIoResult() != 0) return 2;
  const std::vector<OperationOutcome> actual = RunOperations(ahead, operations);
  ahead.Close();

  HostFile system;
  FileKind kind;
  if (system.Open(name, &kind) != 0 || !kind.disk) return 2;
  InputFile one_by_one({});
  one_by_one.OpenOn(system, FileKind{});
  const std::vector<OperationOutcome> expected =
      RunOperations(one_by_one, operations);
  one_by_one.Close();
  DeleteFileA(name.c_str());

  for (size_t i = 0; i < expected.size() || i < actual.size(); ++i) {
    if (i < expected.size() && i < actual.size() && actual[i] == expected[i])
      continue;
    std::printf("%zu bytes: operation %zu differs (error %u, expected %u)\n",
                size, i, i < actual.size() ? actual[i].error : 0,
                i < expected.size() ? expected[i].error : 0);
    return 1;
  }
  std::printf("%zu bytes: the same %zu outcomes, the last with error %u\n",
              size, expected.size(), expected.back().error);
  return 0;
}

}  // namespace

int main() {
  char folder[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof folder, folder);
  if (length == 0 || length > MAX_PATH) return 2;
  int worst = 0;
  for (const size_t size : SizesAroundTheEdges()) {
    const std::string name =
        std::string(folder) + "trelvik-probe-" + std::to_string(size) + ".bin";
    const int result = Compare(name, size);
    if (result == 2)
      std::printf("%zu bytes: cannot make or open %s\n", size, name.c_str());
    if (result > worst) worst = result;
  }
  return worst;
}
