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
