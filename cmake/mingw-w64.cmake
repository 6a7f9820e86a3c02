# Cross-building qdx.exe on Linux with mingw-w64 (Debian's g++-mingw-w64-x86-64):
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64.cmake
# The tests run under wine when it is installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QDX_MINGW_PREFIX x86_64-w64-mingw32)
# The compilers of the POSIX thread model where there is a choice: only
# they have std::mutex, which GoogleTest needs. The program itself starts
# no thread, and every program is linked statically.
find_program(QDX_MINGW_CXX NAMES ${QDX_MINGW_PREFIX}-g++-posix ${QDX_MINGW_PREFIX}-g++ REQUIRED)
find_program(QDX_MINGW_CC NAMES ${QDX_MINGW_PREFIX}-gcc-posix ${QDX_MINGW_PREFIX}-gcc REQUIRED)
set(CMAKE_C_COMPILER ${QDX_MINGW_CC})
set(CMAKE_CXX_COMPILER ${QDX_MINGW_CXX})
set(CMAKE_RC_COMPILER ${QDX_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QDX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(QDX_WINE wine)
if(QDX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QDX_WINE})
endif()
