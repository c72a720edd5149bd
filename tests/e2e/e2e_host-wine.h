// What the Windows end-to-end tests need beyond the harness: the Wine that
// runs trelvik.exe, and the helper programs built beside it.
#ifndef TRELVIK_TESTS_E2E_HOST_WINE_H_
#define TRELVIK_TESTS_E2E_HOST_WINE_H_

#include <string>
#include <string_view>

namespace trelvik::tests {

// The Wine loader (wine64, or the 32-bit wine).
std::string WineLoader();
// The processor that trelvik.exe was built for: "x64" or "x86".
std::string_view WindowsProcessor();
// A helper program built with trelvik.exe, which sits beside it.
std::string HelperPath(std::string_view name);

}  // namespace trelvik::tests

#endif  // TRELVIK_TESTS_E2E_HOST_WINE_H_
