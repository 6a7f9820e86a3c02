# qdx.com, the DOS program for every x86 from the 8086 on, from the same
# core sources. No 16-bit x86 C++ compiler is to be had, but clang's MSP430
# back end has the 8086 tiny model's data model (16-bit int and pointers):
#
#   clang++ --target=msp430   each core source and the DOS layer, to bitcode
#   llvm-link, opt            one unit, internalized and optimized for size
#   llc                       MSP430 assembly
#   msp430_to_8086            8086 assembly under .arch i8086 (translator/)
#   as, ld, objcopy           with start.s, the translator's runtime.s and
#                             com.ld, a flat .COM image
#
# Sets QDX_DOS when the tools are found; otherwise says why qdx.com is not
# built.

set(QDX_DOS OFF)

# A clang with the MSP430 target, and the LLVM tools of the same version:
# QDX_DOS_CLANG when it is given, else the C++ compiler when it is clang,
# else the first clang++ found.
set(QDX_DOS_CLANG "" CACHE STRING "The clang++ that compiles qdx.com (default: found)")
if(QDX_DOS_CLANG)
  find_program(QDX_MSP430_CLANG NAMES ${QDX_DOS_CLANG} NO_CACHE)
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(QDX_MSP430_CLANG ${CMAKE_CXX_COMPILER})
else()
  find_program(QDX_MSP430_CLANG NAMES clang++ clang++-19 clang++-18 clang++-17 clang++-16
    clang++-15 clang++-14)
endif()

function(qdx_dos_missing why)
  message(STATUS "qdx.com is not built: ${why}")
endfunction()

if(NOT QDX_MSP430_CLANG)
  qdx_dos_missing("it needs clang++ with the msp430 target (Debian: clang, llvm)")
  return()
endif()
execute_process(COMMAND ${QDX_MSP430_CLANG} -dumpversion OUTPUT_VARIABLE qdx_clang_version
  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE qdx_status)
string(REGEX MATCH "^[0-9]+" qdx_clang_major "${qdx_clang_version}")
execute_process(COMMAND ${QDX_MSP430_CLANG} -print-resource-dir
  OUTPUT_VARIABLE qdx_clang_resources OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT qdx_status EQUAL 0 OR NOT qdx_clang_major OR NOT EXISTS "${qdx_clang_resources}/include/stdint.h")
  qdx_dos_missing("${QDX_MSP430_CLANG} gives no version or no freestanding headers")
  return()
endif()

file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/dos/probe.cpp "int probe;\n")
execute_process(COMMAND ${QDX_MSP430_CLANG} --target=msp430 -ffreestanding -emit-llvm -c
  ${CMAKE_CURRENT_BINARY_DIR}/dos/probe.cpp -o ${CMAKE_CURRENT_BINARY_DIR}/dos/probe.bc
  RESULT_VARIABLE qdx_status OUTPUT_QUIET ERROR_QUIET)
if(NOT qdx_status EQUAL 0)
  qdx_dos_missing("${QDX_MSP430_CLANG} cannot compile for the msp430 target")
  return()
endif()

set(qdx_llvm_hints /usr/lib/llvm-${qdx_clang_major}/bin)
foreach(tool llvm-link opt llc)
  string(MAKE_C_IDENTIFIER "QDX_${tool}" var)
  string(TOUPPER ${var} var)
  find_program(${var} NAMES ${tool}-${qdx_clang_major} ${tool} HINTS ${qdx_llvm_hints}
    NO_CACHE)
  if(NOT ${var})
    qdx_dos_missing("it needs ${tool} of LLVM ${qdx_clang_major}, clang's version (Debian: llvm)")
    return()
  endif()
  execute_process(COMMAND ${${var}} --version OUTPUT_VARIABLE qdx_tool_version)
  if(NOT qdx_tool_version MATCHES "LLVM version ${qdx_clang_major}\\.")
    qdx_dos_missing("${${var}} is not of LLVM ${qdx_clang_major}, clang's version")
    return()
  endif()
  if(tool STREQUAL "llc" AND NOT qdx_tool_version MATCHES "msp430")
    qdx_dos_missing("${${var}} has no msp430 target")
    return()
  endif()
endforeach()

# GNU as, ld and objcopy for x86: the host's own, or a cross binutils.
find_program(QDX_X86_AS NAMES x86_64-linux-gnu-as i686-linux-gnu-as as NO_CACHE)
find_program(QDX_X86_LD NAMES x86_64-linux-gnu-ld i686-linux-gnu-ld ld NO_CACHE)
find_program(QDX_X86_OBJCOPY NAMES x86_64-linux-gnu-objcopy i686-linux-gnu-objcopy objcopy NO_CACHE)
if(QDX_X86_AS)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/dos/probe.s ".code16\n.arch i8086\nmovw %ax, %bx\n")
  execute_process(COMMAND ${QDX_X86_AS} --32 ${CMAKE_CURRENT_BINARY_DIR}/dos/probe.s
    -o ${CMAKE_CURRENT_BINARY_DIR}/dos/probe.o RESULT_VARIABLE qdx_status OUTPUT_QUIET ERROR_QUIET)
endif()
if(NOT QDX_X86_AS OR NOT qdx_status EQUAL 0 OR NOT QDX_X86_LD OR NOT QDX_X86_OBJCOPY)
  qdx_dos_missing("it needs GNU as, ld and objcopy for x86 (Debian: binutils, or "
    "binutils-x86-64-linux-gnu on another host)")
  return()
endif()

set(QDX_DOS ON)
message(STATUS "qdx.com: ${QDX_MSP430_CLANG} (${qdx_clang_version}) for the msp430 target, "
  "then translator/msp430_to_8086")

include(${CMAKE_CURRENT_SOURCE_DIR}/translator/translator.cmake)

set(qdx_dos_dir ${CMAKE_CURRENT_BINARY_DIR}/dos)
set(qdx_dos_flags --target=msp430 -std=c++20 -Oz ${QDX_CORE_FLAGS} -nostdinc
  -isystem ${qdx_clang_resources}/include -I${QDX_SELLER_DIR} -I${CMAKE_CURRENT_SOURCE_DIR}
  ${QDX_WARNINGS})
set(qdx_bitcode)
foreach(source ${QDX_CORE_SOURCES} platform/dos/dos.cpp)
  string(REPLACE "/" "-" name ${source})
  set(bc ${qdx_dos_dir}/${name}.bc)
  add_custom_command(OUTPUT ${bc}
    COMMAND ${QDX_MSP430_CLANG} ${qdx_dos_flags} -emit-llvm -c
            ${CMAKE_CURRENT_SOURCE_DIR}/${source} -o ${bc} -MD -MF ${bc}.d
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${source}
    DEPFILE ${bc}.d
    COMMENT "Compiling ${source} for the MSP430 model"
    COMMAND_EXPAND_LISTS VERBATIM)
  list(APPEND qdx_bitcode ${bc})
endforeach()

# One unit: without internalizing, every routine stays callable from
# outside and far less is inlined or taken out.
add_custom_command(OUTPUT ${qdx_dos_dir}/qdx.msp430.s
  COMMAND ${QDX_LLVM_LINK} ${qdx_bitcode} -o ${qdx_dos_dir}/qdx.bc
  COMMAND ${QDX_OPT} -passes=internalize,default<Oz> -internalize-public-api-list=run_order_dialog
          ${qdx_dos_dir}/qdx.bc -o ${qdx_dos_dir}/qdx.opt.bc
  COMMAND ${QDX_LLC} ${qdx_dos_dir}/qdx.opt.bc -o ${qdx_dos_dir}/qdx.msp430.s
  DEPENDS ${qdx_bitcode}
  COMMENT "Optimizing qdx.com's code as one unit"
  VERBATIM)
add_custom_command(OUTPUT ${qdx_dos_dir}/qdx.8086.s
  COMMAND msp430_to_8086 ${qdx_dos_dir}/qdx.msp430.s ${qdx_dos_dir}/qdx.8086.s
  DEPENDS msp430_to_8086 ${qdx_dos_dir}/qdx.msp430.s
  COMMENT "Translating qdx.com's code to the 8086"
  VERBATIM)
set(qdx_link_script ${CMAKE_CURRENT_SOURCE_DIR}/platform/dos/com.ld)
set(QDX_DOS_START ${CMAKE_CURRENT_SOURCE_DIR}/platform/dos/start.s)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/qdx.com
  COMMAND ${QDX_X86_AS} --32 ${qdx_dos_dir}/qdx.8086.s -o ${qdx_dos_dir}/qdx.o
  COMMAND ${QDX_X86_AS} --32 ${QDX_DOS_START} -o ${qdx_dos_dir}/start.o
  COMMAND ${QDX_X86_AS} --32 ${QDX_TRANSLATOR_RUNTIME} -o ${qdx_dos_dir}/runtime.o
  COMMAND ${QDX_X86_LD} -m elf_i386 -T ${qdx_link_script} --gc-sections --no-warn-rwx-segments
          -Map ${qdx_dos_dir}/qdx.map -o ${qdx_dos_dir}/qdx.elf
          ${qdx_dos_dir}/start.o ${qdx_dos_dir}/runtime.o ${qdx_dos_dir}/qdx.o
  COMMAND ${QDX_X86_OBJCOPY} -O binary ${qdx_dos_dir}/qdx.elf ${CMAKE_CURRENT_BINARY_DIR}/qdx.com
  DEPENDS ${qdx_dos_dir}/qdx.8086.s ${QDX_DOS_START} ${QDX_TRANSLATOR_RUNTIME} ${qdx_link_script}
  COMMENT "Making qdx.com"
  VERBATIM)
add_custom_target(qdx_com ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/qdx.com)
