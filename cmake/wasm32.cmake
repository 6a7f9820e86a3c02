# Building qdx.html, the program as one web page, with clang and lld:
#   cmake -S . -B build-web --toolchain cmake/wasm32.cmake && cmake --build build-web
# The core is compiled for wasm32, freestanding, with no C library; wasm-opt
# (binaryen) then lets its one blocking read wait for the page.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(QDX_WEB ON)

find_program(QDX_CLANGXX NAMES clang++ REQUIRED)
set(CMAKE_CXX_COMPILER ${QDX_CLANGXX})
set(CMAKE_CXX_COMPILER_TARGET wasm32)
# A compiler check needs no C library: a static library is enough.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_CXX_FLAGS_INIT "-ffreestanding -fno-exceptions -fno-rtti")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nostdlib -fuse-ld=lld")
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
