// Stands in for ffprobe.exe when the example batch file runs under Wine. For
// a file that ffmpeg.exe's stand-in wrote it prints what that wrote (the
// frame size and record of a finished file); for an input, the answer that
// the test took from the real ffprobe into FFPROBE_STUB_ANSWERS\NAME.probe,
// NAME being the input's name, or a title set's first VOB; for any other
// file it fails as ffprobe does on one it cannot read. Asked for -version,
// it names itself a stand-in. A finished file cut short reads as partial
// when its packets are counted. An input whose name holds "ffprobe-ctrl-c"
// ends as Windows ends a program at Ctrl-C (0xC000013A), one whose name
// holds "ffprobe-crash" as a program that crashed (0xC0000005).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

// What the file NAME holds, or false when it cannot be read.
bool Read(const std::wstring& name, std::string& text) {
  std::FILE* file = _wfopen(name.c_str(), L"rb");
  if (file == nullptr) return false;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    text.append(buffer, got);
  std::fclose(file);
  return true;
}

// Prints the file NAME if it begins with PREFIX, and says whether it did.
bool PrintIf(const std::wstring& name, const char* prefix) {
  std::string text;
  if (!Read(name, text)) return false;
  if (text.compare(0, std::strlen(prefix), prefix) != 0) return false;
  std::fwrite(text.data(), 1, text.size(), stdout);
  return true;
}

// Answers for a file that ffmpeg.exe's stand-in wrote, as ffprobe would:
// asked only for the record, its line alone; with -count_packets, "partial
// file" for a file cut short (one that does not end with a line end).
bool PrintMade(const std::wstring& name, bool record_only, bool counting) {
  std::string text;
  if (!Read(name, text) || text.compare(0, 6, "width=") != 0) return false;
  if (record_only) {
    std::size_t tag = text.find("TAG:");
    if (tag != std::string::npos) std::fputs(text.c_str() + tag, stdout);
  } else {
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  if (counting && text.back() != '\n')
    std::fputs(
        "[mov,mp4,m4a,3gp,3g2,mj2 @ 0] stream 0, offset 0x0: partial file\r\n",
        stderr);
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
  bool record_only = false, counting = false;
  for (int i = 1; i < argc; ++i) {
    if (std::wcscmp(argv[i], L"stream_tags=handler_name") == 0)
      record_only = true;
    if (std::wcscmp(argv[i], L"-count_packets") == 0) counting = true;
  }
  if (PrintMade(name, record_only, counting)) return 0;
  if (name.find(L"ffprobe-ctrl-c") != std::wstring::npos)
    return static_cast<int>(0xC000013AU);
  if (name.find(L"ffprobe-crash") != std::wstring::npos)
    return static_cast<int>(0xC0000005U);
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
