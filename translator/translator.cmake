# msp430_to_8086, the MSP430-to-8086 translator: a host program of the
# build, one file per pass (translator/program.hpp lists them). Under
# QDX_SANITIZE it is built with ASan, UBSan and the library's own checks,
# as its tests then run it.
add_executable(msp430_to_8086
  ${CMAKE_CURRENT_LIST_DIR}/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flow_graph.cpp
  ${CMAKE_CURRENT_LIST_DIR}/liveness.cpp
  ${CMAKE_CURRENT_LIST_DIR}/homes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/slots.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flag_homes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lowering.cpp
  ${CMAKE_CURRENT_LIST_DIR}/peepholes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/emission.cpp)
target_compile_options(msp430_to_8086 PRIVATE ${QDX_WARNINGS} ${QDX_SANITIZER_FLAGS})
target_link_options(msp430_to_8086 PRIVATE ${QDX_SANITIZER_FLAGS})
if(QDX_SANITIZE)
  target_compile_definitions(msp430_to_8086 PRIVATE _GLIBCXX_ASSERTIONS)
endif()

# The routines translated code may call, whatever the system.
set(QDX_TRANSLATOR_RUNTIME ${CMAKE_CURRENT_LIST_DIR}/runtime.s)
