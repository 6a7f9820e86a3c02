# Cross-building the POSIX program for macOS with zig's C++ toolchain (its
# clang, libc++, the macOS system headers and libraries' stubs, and its own
# Mach-O linker), so that a call macOS lacks is found on Linux:
#   cmake -S . -B build-macos --toolchain cmake/zig-macos.cmake \
#     -DQDX_ZIG=/path/to/zig -DQDX_MACOS_ARCH=aarch64
#   cmake --build build-macos --target qdx
# QDX_MACOS_ARCH is x86_64 (the default) or aarch64. The program is only
# compiled and linked, not run.
set(CMAKE_SYSTEM_NAME Darwin)
set(QDX_MACOS_ARCH x86_64 CACHE STRING "x86_64 or aarch64")
set(CMAKE_SYSTEM_PROCESSOR ${QDX_MACOS_ARCH})
find_program(QDX_ZIG NAMES zig REQUIRED)
# zig's caches (where it keeps the C++ library it builds for each target)
# in the build tree rather than in the user's home, or where this names.
set(QDX_ZIG_CACHE ${CMAKE_BINARY_DIR}/zig-cache CACHE PATH "zig's cache folder")
# The checks CMake compiles are configured with the same three.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QDX_ZIG QDX_MACOS_ARCH QDX_ZIG_CACHE)

# CMake runs each tool as one program: a script for each. The program uses
# nothing of the C++ runtime (on Linux it loads none): it is linked without
# libc++, which zig would otherwise build from source for each target and
# for the checks CMake links, minutes of CPU time. Of the checks zig adds
# to unoptimised code (CMake's test programs), the one of calls through
# function pointers needs libc++abi on x86-64: it is left out.
set(qdx_zig_cache ${QDX_ZIG_CACHE})
foreach(tool c++ cc ar ranlib)
  set(qdx_arguments ${tool})
  if(tool MATCHES "^c")
    set(qdx_arguments "${tool} -target ${QDX_MACOS_ARCH}-macos")
  endif()
  if(tool STREQUAL "c++")
    string(APPEND qdx_arguments " -nostdlib++ -fno-sanitize=function -Wno-unused-command-line-argument")
  endif()
  set(qdx_script ${CMAKE_BINARY_DIR}/zig-${tool})
  file(WRITE ${qdx_script} "#!/bin/sh\nZIG_GLOBAL_CACHE_DIR='${qdx_zig_cache}' \
ZIG_LOCAL_CACHE_DIR='${qdx_zig_cache}' exec '${QDX_ZIG}' ${qdx_arguments} \"$@\"\n")
  file(CHMOD ${qdx_script} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
set(CMAKE_CXX_COMPILER ${CMAKE_BINARY_DIR}/zig-c++)
set(CMAKE_C_COMPILER ${CMAKE_BINARY_DIR}/zig-cc)
set(CMAKE_AR ${CMAKE_BINARY_DIR}/zig-ar)
set(CMAKE_RANLIB ${CMAKE_BINARY_DIR}/zig-ranlib)
