// Stands in for ffprobe.exe when the example batch file runs under Wine. For
// a file that ffmpeg.exe's stand-in wrote it prints what that wrote (the
// frame size and record of a finished file); for an input, the answer that
// the test took from the real ffprobe into FFPROBE_STUB_ANSWERS\NAME.probe,
// NAME being the input's name, or a title set's first VOB; for any other
// file it fails as ffprobe does on one it cannot read. Asked for -version,
// it names itself a stand-in.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

// Prints the file NAME if it begins with PREFIX, and says whether it did.
bool PrintIf(const std::wstring& name, const char* prefix) {
  std::FILE* file = _wfopen(name.c_str(), L"rb");
  if (file == nullptr) return false;
  std::string text;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    text.append(buffer, got);
  std::fclose(file);
  if (text.compare(0, std::strlen(prefix), prefix) != 0) return false;
  std::fwrite(text.data(), 1, text.size(), stdout);
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wcscmp(argv[1], L"-version") == 0) {
    std::puts("ffprobe version stand-in");
    return 0;
  }
  std::wstring url = argc > 1 ? argv[argc - 1] : L"";
  std::wstring name = url;
  if (name.compare(0, 5, L"file:") == 0) name = name.substr(5);
  if (name.compare(0, 7, L"concat:") == 0)
    name = name.substr(7, name.find(L'|') == std::wstring::npos
                              ? std::wstring::npos
                              : name.find(L'|') - 7);
  if (PrintIf(name, "width=")) return 0;
  std::size_t slash = name.find_last_of(L"\\/");
  std::wstring base =
      slash == std::wstring::npos ? name : name.substr(slash + 1);
  const wchar_t* answers = _wgetenv(L"FFPROBE_STUB_ANSWERS");
  if (answers != nullptr &&
      PrintIf(std::wstring(answers) + L"\\" + base + L".probe", ""))
    return 0;
  std::fputs("Invalid data found when processing input\r\n", stderr);
  return 1;
}
