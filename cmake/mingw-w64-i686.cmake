# Cross-compiling trelvik.exe for 32-bit (x86) Windows with Debian's mingw-w64
# (package g++-mingw-w64-i686).
set(CMAKE_SYSTEM_PROCESSOR x86)
set(TRELVIK_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
