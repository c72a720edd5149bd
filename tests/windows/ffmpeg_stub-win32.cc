// Stands in for ffmpeg.exe when the example batch file runs under Wine,
// where there is no Windows ffmpeg. It appends its command line (UTF-8) to
// the file named by FFMPEG_STUB_LOG, for the test to check what the batch
// file asked for, and writes its output, the last argument after "file:",
// as what ffprobe.exe's stand-in reads back from a finished file: the frame
// size that the filters make and the record it was asked to keep. With
// FFMPEG_STUB_AMR set it lists the AMR-NB encoder among its encoders. By
// the input's name it does what ffmpeg does on a bad day, after writing
// half a file: "cut-short" fails (1), "interrupt" ends as after Ctrl-C
// (255), "ffmpeg-123" as after more than three presses of it (123),
// "unfinished" ends with 0 as on a disk that filled up while the index was
// written. With FFMPEG_STUB_SLOW set, a conversion takes a
// second, so that runs at once meet. Asked for -version, it names itself a
// stand-in; asked for cropdetect, it says what the test took from the real
// ffmpeg for that input at the nearest time.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
  int size =
      WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string result(size > 0 ? static_cast<std::size_t>(size) - 1 : 0, '\0');
  if (size > 1)
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr,
                        nullptr);
  return result;
}

// The height that the filter chain VF gives: 144 once padded, else the
// scale's.
std::wstring HeightOf(const std::wstring& vf) {
  if (vf.find(L"pad=176:144") != std::wstring::npos) return L"144";
  std::size_t scale = vf.find(L"scale=");
  if (scale == std::wstring::npos) return L"0";
  std::size_t colon = vf.find(L':', scale);
  std::size_t end = vf.find(L',', colon);
  return vf.substr(colon + 1, end - colon - 1);
}

// What cropdetect said at the time AT of INPUT, as the test took it from
// the real ffmpeg into FFPROBE_STUB_ANSWERS\NAME.cropdetect, one line a
// time: "SECONDS W H X Y". The line of the nearest time is printed as
// cropdetect prints it, on standard error.
int CropDetect(const std::wstring& input, const std::wstring& at) {
  const wchar_t* answers = _wgetenv(L"FFPROBE_STUB_ANSWERS");
  if (answers == nullptr) return 3;
  std::wstring name =
      input.compare(0, 5, L"file:") == 0 ? input.substr(5) : input;
  std::FILE* file = _wfopen(
      (std::wstring(answers) + L"\\" + name + L".cropdetect").c_str(), L"rb");
  if (file == nullptr) return 0;
  const double wanted = std::wcstod(at.c_str(), nullptr);
  double best = -1;
  int found[4] = {};
  double seconds;
  int w, h, x, y;
  while (std::fscanf(file, "%lf %d %d %d %d", &seconds, &w, &h, &x, &y) == 5) {
    const double distance =
        seconds > wanted ? seconds - wanted : wanted - seconds;
    if (best < 0 || distance < best) {
      best = distance;
      found[0] = w;
      found[1] = h;
      found[2] = x;
      found[3] = y;
    }
  }
  std::fclose(file);
  if (best < 0) return 0;
  std::fprintf(stderr,
               "[Parsed_cropdetect_0 @ 0] x1:0 x2:0 y1:0 y2:0 w:%d h:%d x:%d "
               "y:%d pts:0 t:0 limit:0.094118 crop=%d:%d:%d:%d\r\n",
               found[0], found[1], found[2], found[3], found[0], found[1],
               found[2], found[3]);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wcscmp(argv[1], L"-version") == 0) {
    std::puts("ffmpeg version stand-in");
    return 0;
  }
  if (argc == 3 && std::wcscmp(argv[2], L"-encoders") == 0) {
    std::puts(" V..... mpeg4                MPEG-4 part 2");
    if (std::getenv("FFMPEG_STUB_AMR") != nullptr)
      std::puts(" A..... libopencore_amrnb    OpenCORE AMR-NB (codec amr_nb)");
    std::puts(" A..... aac                  AAC (Advanced Audio Coding)");
    return 0;
  }
  const char* log_name = std::getenv("FFMPEG_STUB_LOG");
  if (log_name == nullptr || argc < 2) return 3;
  std::FILE* log = std::fopen(log_name, "ab");
  if (log == nullptr) return 3;
  std::fprintf(log, "%s\r\n", Utf8(GetCommandLineW()).c_str());
  std::fclose(log);

  std::wstring input, vf, record, at;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::wcscmp(argv[i], L"-i") == 0) input = argv[i + 1];
    if (std::wcscmp(argv[i], L"-vf") == 0) vf = argv[i + 1];
    if (std::wcscmp(argv[i], L"-ss") == 0) at = argv[i + 1];
    if (std::wcsncmp(argv[i + 1], L"handler_name=", 13) == 0)
      record = argv[i + 1] + 13;
  }
  if (vf.compare(0, 10, L"cropdetect") == 0) return CropDetect(input, at);
  const wchar_t* output = argv[argc - 1];
  if (std::wcsncmp(output, L"file:", 5) == 0) output += 5;
  std::FILE* video = _wfopen(output, L"wb");
  if (video == nullptr) return 4;
  bool fails = input.find(L"cut-short") != std::wstring::npos;
  bool stopped = input.find(L"interrupt") != std::wstring::npos;
  bool pressed = input.find(L"ffmpeg-123") != std::wstring::npos;
  bool unfinished = input.find(L"unfinished") != std::wstring::npos;
  if (fails || stopped || pressed || unfinished) {
    std::fputs("half a 3GP file", video);
    std::fclose(video);
    return fails ? 1 : stopped ? 255 : pressed ? 123 : 0;
  }
  if (std::getenv("FFMPEG_STUB_SLOW") != nullptr) Sleep(1000);
  std::fprintf(video, "width=176\r\nheight=%s\r\nTAG:handler_name=%s\r\n",
               Utf8(HeightOf(vf).c_str()).c_str(),
               Utf8(record.c_str()).c_str());
  return std::fclose(video) == 0 ? 0 : 4;
}
