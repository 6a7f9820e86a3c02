# Every file a seller ships, into DIST_DIR, from the source tree as it is;
# run by the dist and windows-zip targets (cmake/dist.cmake):
#   qdx                                the Linux program, built by the build tree
#   qdx.com                            the DOS program, built by the build tree
#   qdx.html                           the web page, built in WEB_TREE
#   qdx-VERSION-windows-x86_64.zip     qdx.exe (built in WINDOWS_TREE), qdx.com,
#                                      qdx.html, the licence and a README
#   qdx_VERSION-1_ARCH.deb             built by dpkg-buildpackage from a copy
#                                      of the tree, in BINARY_DIR/deb
# PARTS names which to make. A file that cannot be made for want of a tool
# is named with the reason and the rest are made; a file whose tools are
# there but whose build fails stops the run.
cmake_minimum_required(VERSION 3.25)
foreach(variable SOURCE_DIR BINARY_DIR DIST_DIR PRODUCT VERSION QDX QDX_COM WEB_TREE
                 WINDOWS_TREE WERROR GENERATOR PARTS SELLER FACTS)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "dist.cmake needs -D${variable}=...")
  endif()
endforeach()
string(REPLACE "," ";" PARTS "${PARTS}")
include("${SOURCE_DIR}/packaging/fit.cmake")

# debian/control, copyright and changelog in `debian` made the seller's,
# from the facts QDX_PRODUCT, QDX_VERSION and QDX_CONTACT.
function(qdx_seller_control debian)
  file(READ "${debian}/control" control)
  string(REGEX REPLACE "\nMaintainer:[^\n]*" "\nMaintainer: ${QDX_CONTACT}" control "${control}")
  string(FIND "${control}" "\nDescription:" at)
  string(SUBSTRING "${control}" 0 ${at} control)
  set(synopsis "order copies of ${QDX_PRODUCT} and print the order form")
  string(LENGTH "${synopsis}" length)
  if(length GREATER 72)
    set(synopsis "take orders for ${QDX_PRODUCT}")
  endif()
  qdx_wrap("A small console program that takes an order for copies of ${QDX_PRODUCT}: it asks how many copies, how many diskettes and whether delivery is to ${QDX_HOME_REGION}, shows the priced summary, and on request prints a fill-in order form to mail in with a cheque." 79 " " first)
  qdx_wrap("The form goes to the print spooler through lp, or to file descriptor 4 when that is open. The package also holds, in /usr/share/qdx, qdx.com, the same program for DOS, and qdx.html, the same program as one web page that prints the form through the browser." 79 " " second)
  file(WRITE "${debian}/control" "${control}\nDescription: ${synopsis}\n${first} .\n${second}")

  file(READ "${debian}/copyright" copyright)
  string(REGEX REPLACE "\nUpstream-Contact:[^\n]*" "\nUpstream-Contact: ${QDX_CONTACT}" copyright
         "${copyright}")
  file(WRITE "${debian}/copyright" "${copyright}")

  # The package's version is the product's: a changelog whose entry names
  # another version, or is signed by another, is replaced by one entry
  # for this one (the history of another version is not this seller's).
  file(STRINGS "${debian}/changelog" top LIMIT_COUNT 1)
  file(STRINGS "${debian}/changelog" signature REGEX "^ -- " LIMIT_COUNT 1)
  string(FIND "${signature}" " -- ${QDX_CONTACT}  " signed)
  if(NOT top MATCHES "^qdx \\(${QDX_VERSION}-[0-9]+\\) " OR NOT signed EQUAL 0)
    string(TIMESTAMP now "%a, %d %b %Y %H:%M:%S +0000" UTC)
    qdx_wrap("${QDX_PRODUCT} ${QDX_VERSION}: the order program with its man page, and qdx.com and qdx.html, the same program for DOS and as one web page." 76 "    " entry)
    string(REGEX REPLACE "^    " "  * " entry "${entry}")
    file(WRITE "${debian}/changelog"
         "qdx (${QDX_VERSION}-1) unstable; urgency=medium\n\n${entry}\n"
         " -- ${QDX_CONTACT}  ${now}\n")
  endif()
endfunction()

# The seller's settings the build tree was made with: seller.hpp, or the
# file its QDX_SELLER named, which the other builds then take too.
set(other_seller "")
if(NOT SELLER STREQUAL "${SOURCE_DIR}/seller.hpp")
  set(other_seller "-DQDX_SELLER=${SELLER}")
endif()

# A whole dist starts from an empty folder, so that nothing made before
# ships by mistake.
if("deb" IN_LIST PARTS)
  file(REMOVE_RECURSE "${DIST_DIR}")
endif()
file(MAKE_DIRECTORY "${DIST_DIR}")
cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
if(jobs GREATER 8)
  set(jobs 8)
endif()

set(made "")
set(not_made "")
macro(skip file why)
  file(REMOVE "${DIST_DIR}/${file}")
  list(APPEND not_made "${file}")
  set("why_${file}" "${why}")
  message(STATUS "dist: ${file} is NOT made: ${why}")
endmacro()
macro(made file)
  list(APPEND made "${file}")
endmacro()

# Runs a command with its output in a log of its own; gives 0 or its exit
# code.
function(run log out)
  execute_process(COMMAND ${ARGN} OUTPUT_FILE "${log}" ERROR_FILE "${log}" RESULT_VARIABLE code)
  set(${out} "${code}" PARENT_SCOPE)
endfunction()
set(logs "${BINARY_DIR}/dist-logs")
file(MAKE_DIRECTORY "${logs}")

# A build of this source tree for another platform, in its own tree: made
# when the tree is new (a configure that fails there lacks a tool, which
# its log names), then brought up to date.
function(sub_build name tree toolchain target out_reason)
  set(reason "")
  # A tree made before for another seller's settings is made anew.
  set(wanted "")
  if(NOT other_seller STREQUAL "")
    set(wanted "${SELLER}")
  endif()
  if(EXISTS "${tree}/CMakeCache.txt")
    file(STRINGS "${tree}/CMakeCache.txt" had REGEX "^QDX_SELLER:")
    string(REGEX REPLACE "^QDX_SELLER:[A-Z]*=" "" had "${had}")
    if(NOT had STREQUAL wanted)
      file(REMOVE "${tree}/CMakeCache.txt")
    endif()
  endif()
  if(NOT EXISTS "${tree}/CMakeCache.txt")
    run("${logs}/${name}-configure.log" code
        "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${tree}" -G "${GENERATOR}"
        --toolchain "${SOURCE_DIR}/cmake/${toolchain}" -DCMAKE_BUILD_TYPE=Release
        -DQDX_WERROR=${WERROR} ${other_seller})
    if(NOT code STREQUAL "0")
      file(STRINGS "${logs}/${name}-configure.log" errors REGEX "[Ee]rror|not found|NOTFOUND")
      list(JOIN errors " " errors)
      file(REMOVE_RECURSE "${tree}")
      set(${out_reason} "the ${name} build cannot be configured (${errors}); see ${logs}/${name}-configure.log"
          PARENT_SCOPE)
      return()
    endif()
  endif()
  # From the build tree's own make: not the outer build's job slots.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=MAKEFLAGS --unset=MFLAGS
                          --unset=MAKELEVEL
                          "${CMAKE_COMMAND}" --build "${tree}" --target ${target} -j ${jobs}
                  OUTPUT_FILE "${logs}/${name}-build.log" ERROR_FILE "${logs}/${name}-build.log"
                  RESULT_VARIABLE code)
  if(NOT code STREQUAL "0")
    file(READ "${logs}/${name}-build.log" log)
    message(FATAL_ERROR "dist: the ${name} build failed:\n${log}")
  endif()
  set(${out_reason} "" PARENT_SCOPE)
endfunction()

if("linux" IN_LIST PARTS)
  file(COPY_FILE "${QDX}" "${DIST_DIR}/qdx")
  made(qdx)
endif()

set(com_reason "")
if(QDX_COM STREQUAL "")
  set(com_reason "this build tree makes no qdx.com: it needs clang with its MSP430 target, the "
                 "LLVM tools of its version and GNU binutils for x86 (its configure step says which "
                 "is missing)")
  string(CONCAT com_reason ${com_reason})
endif()
if("com" IN_LIST PARTS)
  if(com_reason STREQUAL "")
    file(COPY_FILE "${QDX_COM}" "${DIST_DIR}/qdx.com")
    made(qdx.com)
  else()
    skip(qdx.com "${com_reason}")
  endif()
endif()

set(html_reason "")
if("web" IN_LIST PARTS)
  find_program(wasm_ld wasm-ld)
  find_program(wasm_opt wasm-opt)
  if(NOT wasm_ld)
    set(html_reason "wasm-ld (Debian: lld) is not installed")
  elseif(NOT wasm_opt)
    set(html_reason "wasm-opt (Debian: binaryen) is not installed")
  else()
    sub_build(web "${WEB_TREE}" wasm32.cmake qdx_html html_reason)
  endif()
  if(html_reason STREQUAL "")
    file(COPY_FILE "${WEB_TREE}/qdx.html" "${DIST_DIR}/qdx.html")
    made(qdx.html)
  else()
    skip(qdx.html "${html_reason}")
  endif()
endif()

set(exe_reason "")
if("windows" IN_LIST PARTS)
  sub_build(windows "${WINDOWS_TREE}" mingw-w64.cmake qdx exe_reason)
endif()

set(zip "qdx-${VERSION}-windows-x86_64.zip")
if("zip" IN_LIST PARTS)
  if(NOT exe_reason STREQUAL "")
    skip(${zip} "no qdx.exe: ${exe_reason}")
  elseif(NOT com_reason STREQUAL "")
    skip(${zip} "no qdx.com: ${com_reason}")
  elseif(NOT html_reason STREQUAL "")
    skip(${zip} "no qdx.html: ${html_reason}")
  else()
    execute_process(
      COMMAND "${CMAKE_COMMAND}" "-DQDX_EXE=${WINDOWS_TREE}/qdx.exe" "-DQDX_COM=${QDX_COM}"
              "-DQDX_HTML=${WEB_TREE}/qdx.html" "-DQDX_README=${BINARY_DIR}/windows-README.txt"
              "-DQDX_SOURCE_DIR=${SOURCE_DIR}" "-DQDX_ZIP=${DIST_DIR}/${zip}"
              -P "${SOURCE_DIR}/packaging/windows-zip.cmake"
      RESULT_VARIABLE code)
    if(NOT code STREQUAL "0")
      message(FATAL_ERROR "dist: the zip could not be made")
    endif()
    made(${zip})
  endif()
endif()

if("deb" IN_LIST PARTS)
  find_program(dpkg_buildpackage dpkg-buildpackage)
  find_program(dpkg_checkbuilddeps dpkg-checkbuilddeps)
  find_program(dpkg_architecture dpkg-architecture)
  set(deb_reason "")
  if(NOT dpkg_buildpackage OR NOT dpkg_checkbuilddeps OR NOT dpkg_architecture)
    set(deb_reason "dpkg-buildpackage (Debian: dpkg-dev) is not installed")
  else()
    execute_process(COMMAND "${dpkg_checkbuilddeps}" WORKING_DIRECTORY "${SOURCE_DIR}"
                    OUTPUT_VARIABLE unmet ERROR_VARIABLE unmet RESULT_VARIABLE code)
    if(NOT code STREQUAL "0")
      string(STRIP "${unmet}" unmet)
      set(deb_reason "the package's build needs what is not installed: ${unmet}")
    endif()
  endif()
  if(NOT deb_reason STREQUAL "")
    skip(qdx.deb "${deb_reason}")
  else()
    execute_process(COMMAND "${dpkg_architecture}" -qDEB_HOST_ARCH
                    OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE)
    # A copy of the tree as it is, without its build trees and git.
    set(work "${BINARY_DIR}/deb")
    set(tree "${work}/qdx-${VERSION}")
    file(REMOVE_RECURSE "${work}")
    file(MAKE_DIRECTORY "${tree}")
    file(GLOB entries LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*"
         "${SOURCE_DIR}/.*")
    file(REAL_PATH "${BINARY_DIR}" binary_real)
    foreach(entry IN LISTS entries)
      file(REAL_PATH "${SOURCE_DIR}/${entry}" entry_real)
      if(entry MATCHES "^(\\.git|build|build-.*|obj-.*)$" OR entry_real STREQUAL binary_real)
        continue()
      endif()
      file(COPY "${SOURCE_DIR}/${entry}" DESTINATION "${tree}")
    endforeach()
    if(NOT other_seller STREQUAL "")
      file(COPY_FILE "${SELLER}" "${tree}/seller.hpp")
    endif()
    # The package is the seller's: its Maintainer, its Upstream-Contact
    # and its changelog's signature are the seller's contact, and its
    # description names the product, wrapped for any length of its name.
    include("${FACTS}")
    qdx_seller_control("${tree}/debian")
    file(STRINGS "${tree}/debian/changelog" top LIMIT_COUNT 1)
    string(REGEX REPLACE "^qdx \\(([^)]*)\\).*" "\\1" deb_version "${top}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=MAKEFLAGS --unset=MFLAGS
                            --unset=MAKELEVEL "DEB_BUILD_OPTIONS=parallel=${jobs}"
                            "${dpkg_buildpackage}" -b -us -uc
                    WORKING_DIRECTORY "${tree}"
                    OUTPUT_FILE "${logs}/deb.log" ERROR_FILE "${logs}/deb.log"
                    RESULT_VARIABLE code)
    set(deb "qdx_${deb_version}_${arch}.deb")
    if(NOT code STREQUAL "0" OR NOT EXISTS "${work}/${deb}")
      file(READ "${logs}/deb.log" log)
      message(FATAL_ERROR "dist: dpkg-buildpackage failed:\n${log}")
    endif()
    file(COPY_FILE "${work}/${deb}" "${DIST_DIR}/${deb}")
    made(${deb})
  endif()
endif()

list(JOIN made " " made_list)
message(STATUS "dist: made in ${DIST_DIR}: ${made_list}")
if(not_made)
  message(STATUS "dist: NOT made, for want of a tool:")
  foreach(file IN LISTS not_made)
    message(STATUS "dist:   ${file}: ${why_${file}}")
  endforeach()
endif()
