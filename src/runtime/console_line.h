// A console line followed by the I/O check: how the program's steps print.
#ifndef TRELVIK_RUNTIME_CONSOLE_LINE_H_
#define TRELVIK_RUNTIME_CONSOLE_LINE_H_

#include "runtime/console.h"
#include "runtime/error_stop.h"

namespace trelvik {

// The pieces in order, CR LF, then the I/O check, whose error address is
// then the same for every line of one call site.
template <typename... Pieces>
void ConsoleLine(const Pieces&... pieces) {
  (ConsoleWrite(pieces), ...);
  ConsoleLineEnd();
  IoCheck();
}

}  // namespace trelvik

#endif  // TRELVIK_RUNTIME_CONSOLE_LINE_H_
