// Stands in for trelvik.exe when the example batch file runs under Wine, for
// the outcomes that a real run cannot be made to give there: a file that
// cannot be opened (Wine running as root opens anything), a read that fails
// (as on a bad sector), and a run that ends without a word (as a crash
// would). By the input's name it prints what trelvik prints then, byte for
// byte, and exits as trelvik does; tests/shipped/example-inputs.sh holds the
// same stand-in for the shell script. A name holding "start-fails" first
// ends with 9009, as cmd does when it cannot start a program, and leaves the
// file TRELVIK_STUB_MARK so that the next run reads a bad sector. A name
// holding "trelvik-ctrl-c" ends as Windows ends a program at Ctrl-C
// (0xC000013A); one holding "autorun" is read as a 320x240 AVI after two
// lines of the kind that an AutoRun command of cmd's prints ahead of the
// output of a program in FOR /F. The batch file's own crops.avi it reads as
// trelvik does without crop options, or with TRELVIK_STUB_CTRL_C set ends
// there as at Ctrl-C.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  // The line ends are written as they are, like trelvik's.
  _setmode(_fileno(stdout), _O_BINARY);
  const char* input = argc > 1 ? argv[1] : "";
  const char kBanner[] =
      "\r\nCreated for the video conversion script for Motorola phones\r\n\r\n";
  if (std::strstr(input, "unopenable") != nullptr) {
    std::fputs(kBanner, stdout);
    std::fputs("Error opening file!\r\n", stdout);
    return 0;
  }
  if (std::strstr(input, "trelvik-ctrl-c") != nullptr)
    return static_cast<int>(0xC000013AU);
  if (std::strstr(input, "autorun") != nullptr) {
    std::fputs("Hello from AutoRun\r\nActive code page: 850\r\n", stdout);
    std::fputs(kBanner, stdout);
    std::printf(
        "Opened file \"%s\"\r\nFile format recognized as: AVI\r\n"
        "Video resolution: 320x240\r\n"
        "Cropping: Top=0 Bottom=0 Left=0 Right=0\r\n"
        "Raw vertical size: 132\r\nCalculated vertical size: 132\r\n",
        input);
    return 132;
  }
  if (std::strstr(input, "start-fails") != nullptr) {
    const char* mark = std::getenv("TRELVIK_STUB_MARK");
    if (mark == nullptr) return 3;
    if (std::FILE* file = std::fopen(mark, "rb")) {
      std::fclose(file);
    } else {
      if (std::FILE* made = std::fopen(mark, "wb")) std::fclose(made);
      return 9009;
    }
  }
  if (std::strstr(input, "bad-sector") != nullptr ||
      std::strstr(input, "start-fails") != nullptr) {
    std::fputs(kBanner, stdout);
    std::printf("Opened file \"%s\"\r\nFile format recognized as: AVI\r\n",
                input);
    // The report line of the run-time error stop ends in a zero byte.
    const char kReport[] = "Runtime error   5 at 00001234\0\r\n";
    std::fwrite(kReport, 1, sizeof kReport - 1, stdout);
    return 5;
  }
  // The batch file's own file for the crops, as trelvik reads it without
  // any crop options.
  const size_t length = std::strlen(input);
  if (length >= 10 && std::strcmp(input + length - 10, "\\crops.avi") == 0) {
    if (std::getenv("TRELVIK_STUB_CTRL_C") != nullptr)
      return static_cast<int>(0xC000013AU);
    std::fputs(kBanner, stdout);
    std::printf(
        "Opened file \"%s\"\r\nFile format recognized as: AVI\r\n"
        "Video resolution: 16705x16705\r\n"
        "Cropping: Top=0 Bottom=0 Left=0 Right=0\r\n"
        "Raw vertical size: 176\r\nCalculated vertical size: 144\r\n",
        input);
    return 144;
  }
  return 3;
}
