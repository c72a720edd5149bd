// Raises one processor exception in a program set up like trelvik, to show
// that its top-level handler turns it into the run-time error stop with the
// right number, at the address the system reports:
//
//   exception_probe KIND ADDRESS_FILE
//
// KIND is one of the names in kKinds below. Before the top-level handler
// runs, a first-chance handler writes the address that the system reported
// for the exception into ADDRESS_FILE, as the eight hexadecimal digits the
// report line must show.
//
// trelvik itself tests for a zero divisor first, so no input of its own can
// raise one; this probe is how the handler gets exercised. The floating-point
// kinds come twice: from the x87 unit, which reports each kind under its own
// exception code, and from SSE, which reports them all under one code and
// says which in MXCSR. Both units exist on x86 and on x64.
#include <emmintrin.h>
#include <windows.h>

#include <cfloat>
#include <cstdint>
#include <cstring>

#include "runtime/error_stop.h"
#include "runtime/platform.h"

namespace {

volatile int g_zero = 0;
volatile int g_hundred = 100;
volatile int* volatile g_nowhere = nullptr;
volatile long double g_x87_zero = 0.0L;
volatile long double g_x87_one = 1.0L;
volatile long double g_x87_huge = LDBL_MAX;
volatile long double g_x87_tiny = LDBL_MIN;
volatile double g_sse_zero = 0.0;
volatile double g_sse_one = 1.0;
volatile double g_sse_huge = DBL_MAX;
volatile double g_sse_tiny = DBL_MIN;
volatile long double g_x87_result;
volatile double g_sse_result;

HANDLE g_address_file = INVALID_HANDLE_VALUE;

LONG WINAPI RecordAddress(EXCEPTION_POINTERS* exception) {
  if (g_address_file != INVALID_HANDLE_VALUE) {
    // Little stack to spare after a stack overflow: no formatting library.
    uint32_t address = trelvik::platform::CodeOffset(
        exception->ExceptionRecord->ExceptionAddress);
    char digits[8];
    for (int i = 7; i >= 0; --i, address >>= 4)
      digits[i] = "0123456789ABCDEF"[address & 0xF];
    DWORD written = 0;
    WriteFile(g_address_file, digits, 8, &written, nullptr);
    CloseHandle(g_address_file);
    g_address_file = INVALID_HANDLE_VALUE;
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

// Unmasks one x87 exception (bit 0 invalid, 2 division by zero, 3 overflow,
// 4 underflow of the control word); the trap comes at the next x87
// instruction that waits, here the store of the result.
void UnmaskX87(unsigned bit) {
  uint16_t control;
  asm volatile("fnstcw %0" : "=m"(control));
  control = static_cast<uint16_t>(control & ~(1u << bit));
  asm volatile("fnclex\n\tfldcw %0" : : "m"(control));
}

// Unmasks one SSE exception: the mask bits of MXCSR are the flag bits
// shifted by 7. The flags stay as they are: SSE traps on the operation that
// raises an unmasked exception, never on a flag left from before.
[[gnu::target("sse2")]] void UnmaskSse(unsigned bit) {
  _mm_setcsr(_mm_getcsr() & ~(1u << (bit + 7)));
}

void X87Division() {
  UnmaskX87(2);
  g_x87_result = g_x87_one / g_x87_zero;
}
void X87Invalid() {
  UnmaskX87(0);
  g_x87_result = g_x87_zero / g_x87_zero;
}
void X87Overflow() {
  UnmaskX87(3);
  g_x87_result = g_x87_huge * g_x87_huge;
}
void X87Underflow() {
  UnmaskX87(4);
  g_x87_result = g_x87_tiny * g_x87_tiny;
}

// a / b (or a * b) in SSE, with no exception unmasked beforehand but the one
// of MXCSR flag bit `bit` (none when bit is kNoTrap).
constexpr unsigned kNoTrap = 32;
[[gnu::target("sse2")]] void SseOperation(unsigned bit, bool divide, double a,
                                          double b) {
  if (bit != kNoTrap) UnmaskSse(bit);
  const __m128d x = _mm_set_sd(a);
  const __m128d y = _mm_set_sd(b);
  g_sse_result = _mm_cvtsd_f64(divide ? _mm_div_sd(x, y) : _mm_mul_sd(x, y));
}

void SseDivision() { SseOperation(2, true, g_sse_one, g_sse_zero); }
void SseInvalid() { SseOperation(0, true, g_sse_zero, g_sse_zero); }
// A masked invalid operation first, whose flag stays set in MXCSR: the trap
// that follows is the division's all the same.
void SseDivisionAfterMaskedInvalid() {
  SseOperation(kNoTrap, true, g_sse_zero, g_sse_zero);
  SseDivision();
}
void SseOverflow() { SseOperation(3, false, g_sse_huge, g_sse_huge); }
void SseUnderflow() { SseOperation(4, false, g_sse_tiny, g_sse_tiny); }

void IntegerDivision() { g_hundred = g_hundred / g_zero; }

#if defined(__i386__)
// Only x86 has an instruction that traps on a signed overflow (INTO).
void IntegerOverflow() {
  asm volatile("movl $0x7FFFFFFF, %%eax\n\taddl $1, %%eax\n\tinto"
               :
               :
               : "eax", "cc");
}
#endif

void AccessViolation() { g_hundred = *g_nowhere; }

[[gnu::noinline]] int Recurse(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  // Always true, but the compiler cannot know.
  if (g_hundred != 0) return Recurse(depth + 1) + frame[0];
  return frame[0];
}
void StackOverflow() { g_hundred = Recurse(0); }

// An exception with no number of its own: an undefined instruction (UD2).
void IllegalInstruction() { __builtin_trap(); }

struct Kind {
  const char* name;
  void (*raise)();
};

const Kind kKinds[] = {
    {"integer-division", IntegerDivision},
#if defined(__i386__)
    {"integer-overflow", IntegerOverflow},
#endif
    {"x87-division", X87Division},
    {"x87-invalid", X87Invalid},
    {"x87-overflow", X87Overflow},
    {"x87-underflow", X87Underflow},
    {"sse-division", SseDivision},
    {"sse-invalid", SseInvalid},
    {"sse-division-after-masked-invalid", SseDivisionAfterMaskedInvalid},
    {"sse-overflow", SseOverflow},
    {"sse-underflow", SseUnderflow},
    {"stack-overflow", StackOverflow},
    {"access-violation", AccessViolation},
    {"illegal-instruction", IllegalInstruction},
};

}  // namespace

int main(int argc, char** argv) {
  trelvik::platform::Start(trelvik::RunErrorAt);
  if (argc < 3) return 1;
  g_address_file = CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  AddVectoredExceptionHandler(1, RecordAddress);
  for (const Kind& kind : kKinds) {
    if (std::strcmp(argv[1], kind.name) == 0) {
      kind.raise();
      return 2;  // not raised
    }
  }
  return 1;
}
