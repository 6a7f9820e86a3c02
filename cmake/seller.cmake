# The seller's settings: seller.hpp at the top of the tree, or the file
# QDX_SELLER names (the tests build a second seller this way), whose copy
# is then found first on every include path.
#
# Their facts (the product, version, contact and the rest, and the
# program's first screen from its text pool) come from the compiler's own
# reading of them: cmake/seller_facts.cpp, built and run here, prints
# them, or every setting that cannot work, each once at its line, and the
# build stops there. An edit of the file configures the
# build again.
set(QDX_SELLER "" CACHE FILEPATH "Another seller's settings to build in place of seller.hpp")
if(QDX_SELLER)
  get_filename_component(QDX_SELLER_FILE "${QDX_SELLER}" ABSOLUTE)
  set(QDX_SELLER_DIR ${CMAKE_CURRENT_BINARY_DIR}/seller)
  configure_file(${QDX_SELLER_FILE} ${QDX_SELLER_DIR}/seller.hpp COPYONLY)
  set(QDX_SELLER_NAME "${QDX_SELLER}")
else()
  set(QDX_SELLER_FILE ${CMAKE_CURRENT_SOURCE_DIR}/seller.hpp)
  set(QDX_SELLER_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(QDX_SELLER_NAME seller.hpp)
endif()
# A seller's file written before the settings' type moved to
# settings/settings.hpp includes it as "order/settings.hpp". It still
# builds: from a copy in the build tree, beside a header of that name that
# includes the new one (the source tree has no such header, so nothing of
# the program can include it), and the configure says what to change.
file(READ "${QDX_SELLER_FILE}" qdx_seller_text)
string(REGEX MATCH "(^|\n)[ \t]*#[ \t]*include[ \t]*\"order/settings\\.hpp\"" qdx_old_include
       "${qdx_seller_text}")
file(REMOVE_RECURSE ${CMAKE_CURRENT_BINARY_DIR}/seller/order)
if(qdx_old_include)
  string(FIND "${qdx_seller_text}" "${qdx_old_include}" qdx_at)
  string(SUBSTRING "${qdx_seller_text}" 0 ${qdx_at} qdx_before)
  # Its line: one past the line ends before it, the one the match starts
  # with included.
  string(REGEX MATCHALL "\n" qdx_ends "${qdx_before}${qdx_old_include}")
  list(LENGTH qdx_ends qdx_line)
  math(EXPR qdx_line "${qdx_line} + 1")
  # As the problems below are said: one line, as a compiler says it.
  message(NOTICE "${QDX_SELLER_NAME}:${qdx_line}: \"order/settings.hpp\" is now "
                 "\"settings/settings.hpp\": this file builds as it is; change the line to "
                 "#include \"settings/settings.hpp\"")
  if(NOT QDX_SELLER)
    set(QDX_SELLER_DIR ${CMAKE_CURRENT_BINARY_DIR}/seller)
    configure_file(${QDX_SELLER_FILE} ${QDX_SELLER_DIR}/seller.hpp COPYONLY)
  endif()
  file(WRITE ${QDX_SELLER_DIR}/order/settings.hpp
       "// Made by the configure step for a seller's file that includes the settings'\n"
       "// type by its former name.\n#pragma once\n\n#include \"settings/settings.hpp\"\n")
endif()
file(GLOB QDX_TEXT_HEADERS ${CMAKE_CURRENT_SOURCE_DIR}/text/*.hpp
  ${CMAKE_CURRENT_SOURCE_DIR}/settings/*.hpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QDX_SELLER_FILE}"
  "${CMAKE_CURRENT_SOURCE_DIR}/cmake/seller_facts.cpp" ${QDX_TEXT_HEADERS})

# A compiler for this machine, even in a cross build; clang's reading puts
# each price row at its own line.
find_program(QDX_HOST_CXX NAMES clang++ c++ g++ NO_CMAKE_FIND_ROOT_PATH
  DOC "The C++ compiler that reads the seller's settings for the build")
if(NOT QDX_HOST_CXX)
  message(FATAL_ERROR "No C++ compiler for this machine (clang++, c++ or g++) to read seller.hpp")
endif()
set(QDX_FACTS_DIR ${CMAKE_CURRENT_BINARY_DIR}/seller-facts)
file(MAKE_DIRECTORY ${QDX_FACTS_DIR})
execute_process(
  COMMAND ${QDX_HOST_CXX} -std=c++20 -I ${QDX_SELLER_DIR} -I ${CMAKE_CURRENT_SOURCE_DIR}
          ${CMAKE_CURRENT_SOURCE_DIR}/cmake/seller_facts.cpp -o ${QDX_FACTS_DIR}/seller_facts
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "${QDX_SELLER_NAME} does not compile:\n${out}")
endif()
execute_process(COMMAND ${QDX_FACTS_DIR}/seller_facts ${QDX_SELLER_NAME}
  RESULT_VARIABLE code OUTPUT_FILE ${QDX_FACTS_DIR}/facts.cmake ERROR_VARIABLE problem)
if(NOT code EQUAL 0)
  # What dist made before, for the settings as they were, is not what
  # these settings ship: it goes, so that no file with the old prices is
  # taken for this seller's.
  file(REMOVE_RECURSE ${CMAKE_CURRENT_BINARY_DIR}/dist)
  # As it is, one line a problem, as a compiler says them.
  string(STRIP "${problem}" problem)
  message(NOTICE "${problem}")
  message(FATAL_ERROR "The build stops here: the settings above cannot work.")
endif()
include(${QDX_FACTS_DIR}/facts.cmake)
