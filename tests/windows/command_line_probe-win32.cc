// Shows that trelvik.exe may cut its command line byte by byte: for the
// double-byte code pages of East Asian Windows (932, 936, 949, 950) and for
// UTF-8 (65001), every line of a large random sample, converted into the
// code page as Windows converts a command line for GetCommandLineA, gives
// the same words when stepped a byte at a time as when stepped a character
// at a time by CharNextExA. That holds because no trail byte of a double-byte
// character and no UTF-8 continuation byte is a blank, a control character or a
// double quote, the only bytes that the cutting treats apart. So trelvik.exe
// needs no USER32.dll for it. Prints each code page's count and exits 0, or
// prints the first line that differs and exits 1.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/command_line.h"

namespace {

WORD g_code_page = CP_ACP;

size_t CharNextLength(std::string_view rest) {
  return static_cast<size_t>(CharNextExA(g_code_page, rest.data(), 0) -
                             rest.data());
}

// A small generator, the same sample on every run.
uint32_t g_state = 12345;
uint32_t Next(uint32_t bound) {
  g_state = g_state * 1103515245u + 12345u;
  return (g_state >> 8) % bound;
}

// A character that the cutting treats apart, or one of the ranges that the
// double-byte code pages and UTF-8 write with more than one byte.
wchar_t RandomCharacter() {
  static const wchar_t kSpecial[] = {L' ', L'\t', L'"',  L'\r', 0x01,
                                     0x1F, L'a',  L'\\', 0xA0,  0x0100};
  static const struct {
    uint32_t first, count;
  } kRanges[] = {{0x80, 0x780},    {0x3000, 0x100}, {0x4E00, 0x5200},
                 {0xAC00, 0x2BA4}, {0xFF00, 0xF0},  {0x20, 0x5F}};
  if (Next(3) == 0) return kSpecial[Next(sizeof kSpecial / sizeof *kSpecial)];
  const auto& range = kRanges[Next(sizeof kRanges / sizeof *kRanges)];
  return static_cast<wchar_t>(range.first + Next(range.count));
}

// line in code_page as Windows hands it to GetCommandLineA: converted from
// the program's command line, so always well formed in that code page.
std::string InCodePage(const std::wstring& line, UINT code_page) {
  const int size = WideCharToMultiByte(code_page, 0, line.c_str(), -1, nullptr,
                                       0, nullptr, nullptr);
  std::string bytes(size > 0 ? static_cast<size_t>(size) : 1, '\0');
  WideCharToMultiByte(code_page, 0, line.c_str(), -1, bytes.data(), size,
                      nullptr, nullptr);
  bytes.resize(bytes.find('\0'));
  return bytes;
}

std::string HexBytes(const std::string& line) {
  std::string shown;
  char hex[4];
  for (char c : line) {
    std::snprintf(hex, sizeof hex, "%02X ", static_cast<unsigned char>(c));
    shown += hex;
  }
  return shown;
}

}  // namespace

int main() {
  const WORD kCodePages[] = {932, 936, 949, 950, 65001};
  for (WORD code_page : kCodePages) {
    if (!IsValidCodePage(code_page)) {
      std::printf("code page %u is not installed\n", code_page);
      return 1;
    }
    g_code_page = code_page;
    int lead_bytes = 0;
    for (int value = 0x80; value <= 0xFF; ++value)
      if (IsDBCSLeadByteEx(code_page, static_cast<BYTE>(value))) ++lead_bytes;
    const int kLines = 20000;
    for (int i = 0; i < kLines; ++i) {
      std::wstring wide = L"trelvik.exe ";
      const uint32_t length = Next(24);
      for (uint32_t j = 0; j < length; ++j) wide += RandomCharacter();
      const std::string line = InCodePage(wide, code_page);
      const std::vector<std::string> by_byte = trelvik::CutCommandLine(line);
      const std::vector<std::string> by_character =
          trelvik::CutCommandLine(line, CharNextLength);
      if (by_byte != by_character) {
        std::printf("code page %u: the words differ for the line %s\n",
                    code_page, HexBytes(line).c_str());
        return 1;
      }
    }
    std::printf("code page %u (%d lead bytes): %d lines, the same words\n",
                code_page, lead_bytes, kLines);
  }
  return 0;
}
