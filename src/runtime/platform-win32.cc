// The Win32 back end of the runtime layer: trelvik as a Windows console
// program. It calls the system directly and never the C runtime's stdio, so
// no text-mode translation can touch a byte the program writes.
#include <windows.h>

#include <cstring>

#include "runtime/command_line.h"
#include "runtime/error_numbers.h"
#include "runtime/platform.h"

// The first byte of the executable image, placed by the linker.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace trelvik::platform {
namespace {

using namespace error;

// SSE floating-point traps arrive as one code for all kinds; the MXCSR status
// flags of the exceptions that were unmasked (those that trapped) say which it
// was. Flags of masked exceptions may linger from earlier operations.
uint8_t FloatTrapNumber(DWORD mxcsr) {
  const DWORD trapped = mxcsr & ~(mxcsr >> 7) & 0x3F;
  if (trapped & 0x01) return kInvalidOperation;  // IE
  if (trapped & 0x04) return kDivisionByZero;    // ZE
  if (trapped & 0x08) return kFloatOverflow;     // OE
  if (trapped & 0x10) return kFloatUnderflow;    // UE
  return kInvalidOperation;
}

// MXCSR at the trap: a field of its own on x64; on x86 it sits in the FXSAVE
// image of the extended registers, at byte 24, when the system saved them.
DWORD MxCsr(const CONTEXT& context) {
#if defined(__x86_64__)
  return context.MxCsr;
#else
  if ((context.ContextFlags & CONTEXT_EXTENDED_REGISTERS) !=
      CONTEXT_EXTENDED_REGISTERS)
    return 0;
  DWORD mxcsr;
  std::memcpy(&mxcsr, context.ExtendedRegisters + 24, sizeof mxcsr);
  return mxcsr;
#endif
}

uint8_t ExceptionNumber(const EXCEPTION_POINTERS& exception) {
  // The x87 unit reports each kind of trap under a code of its own; SSE
  // reports them all under one.
  switch (exception.ExceptionRecord->ExceptionCode) {
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
      return kDivisionByZero;
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_STACK_CHECK:
      return kInvalidOperation;
    case EXCEPTION_FLT_OVERFLOW:
      return kFloatOverflow;
    case EXCEPTION_FLT_UNDERFLOW:
      return kFloatUnderflow;
    case STATUS_FLOAT_MULTIPLE_TRAPS:
    case STATUS_FLOAT_MULTIPLE_FAULTS:
      return FloatTrapNumber(MxCsr(*exception.ContextRecord));
    case EXCEPTION_INT_OVERFLOW:
      return kIntegerOverflow;
    case EXCEPTION_STACK_OVERFLOW:
      return kStackOverflow;
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
      return kAccessViolation;
    default:
      return kOtherException;
  }
}

ExceptionStop g_stop = nullptr;

// The top-level handler: a processor exception of the program ends in the
// run-time error stop, at the address the system reports.
LONG WINAPI StopOnException(EXCEPTION_POINTERS* exception) {
  g_stop(ExceptionNumber(*exception),
         exception->ExceptionRecord->ExceptionAddress);
  return EXCEPTION_CONTINUE_SEARCH;  // the stop does not return
}

}  // namespace

void Start(ExceptionStop stop) {
  g_stop = stop;
  SetUnhandledExceptionFilter(StopOnException);
}

namespace {

// The command line in the ANSI code page with no character best-fitted:
// one that the code page cannot hold becomes "?", which no file name can
// contain. Empty when Windows cannot convert it, or when every character
// had its exact form, so that the line Windows gave is the caller's.
std::string LineWithoutLookAlikes() {
  const wchar_t* wide = GetCommandLineW();
  BOOL inexact = FALSE;
  const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1,
                                       nullptr, 0, "?", &inexact);
  if (size <= 0) return {};
  std::string line(static_cast<size_t>(size), '\0');
  inexact = FALSE;
  if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, line.data(),
                          size, "?", &inexact) != size ||
      !inexact)
    return {};
  line.resize(static_cast<size_t>(size) - 1);
  return line;
}

}  // namespace

std::vector<std::string> Arguments(int, char**) {
  // The C runtime's own cutting has escape rules the program does not want.
  // Byte by byte gives the same words as stepping by characters of the ANSI
  // code page (CharNextA): no trail byte of a double-byte character and no
  // UTF-8 continuation byte is a blank, a control character or a quote. So
  // the program needs no USER32.dll, whose loading costs each run more than
  // the rest of it (tests/windows/command_line_probe-win32.cc shows it).
  //
  // Where the ANSI code page is not UTF-8 (Windows before 10 version 1903,
  // or with the manifest's code page turned off), Windows best-fits a
  // character that the code page lacks: "a" for a-macron, a quotation mark
  // for a fullwidth one. The program would then open another file than the
  // one named, or cut the line in other places. Such a line is cut from the
  // wide one instead, with "?" for each of those characters: a file name
  // that holds one cannot be opened, and a crop that holds one is not a
  // number, as under UTF-8.
  if (GetACP() != CP_UTF8) {
    const std::string exact = LineWithoutLookAlikes();
    if (!exact.empty()) return CutCommandLine(exact);
  }
  return CutCommandLine(GetCommandLineA());
}

OutputKind StandardOutputKind() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE)
    return OutputKind::kUnusable;
  switch (GetFileType(output)) {
    case FILE_TYPE_CHAR:
      return OutputKind::kDevice;
    case FILE_TYPE_UNKNOWN:
      return OutputKind::kUnusable;
    default:
      return OutputKind::kStream;
  }
}

WriteOutcome WriteStandardOutput(const char* data, size_t size) {
  // The console buffer and the report line are far below what one call
  // takes; larger requests go in pieces through the caller's loop.
  const DWORD asked = size < 0x40000000 ? static_cast<DWORD>(size) : 0x40000000;
  DWORD stored = 0;
  if (!WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), data, asked, &stored,
                 nullptr))
    return {.error = GetLastError()};
  // A write that stores nothing without an error would loop for ever.
  if (stored == 0) return {.error = ERROR_WRITE_FAULT};
  return {.stored = stored};
}

uint32_t CodeOffset(const void* address) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address) -
                               reinterpret_cast<uintptr_t>(&__ImageBase));
}

void ProcessExit(uint8_t exit_code) { ExitProcess(exit_code); }

}  // namespace trelvik::platform
