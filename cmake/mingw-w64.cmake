# Shared by the two mingw-w64 toolchain files: cross-compiling trelvik.exe
# with Debian's mingw-w64 for the processor that the including file sets in
# TRELVIK_MINGW_PREFIX (x86_64-w64-mingw32 or i686-w64-mingw32).
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${TRELVIK_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${TRELVIK_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${TRELVIK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TRELVIK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
