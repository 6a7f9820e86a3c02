# Makes the Windows zip from qdx.exe, qdx.com and qdx.html; run as the
# windows-zip target of a Windows build tree:
#   cmake -DQDX_COM=$PWD/build/qdx.com -DQDX_HTML=$PWD/build-web/qdx.html build-windows
#   cmake --build build-windows --target windows-zip
# Texts get CR LF line ends, as Windows users' editors expect.
foreach(variable QDX_EXE QDX_COM QDX_HTML QDX_SOURCE_DIR QDX_ZIP)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "windows-zip.cmake needs -D${variable}=...")
  endif()
endforeach()
if(NOT EXISTS "${QDX_COM}")
  message(FATAL_ERROR "No qdx.com at '${QDX_COM}': name the one a Linux build made "
                      "(cmake -S . -B build && cmake --build build) with "
                      "-DQDX_COM=$PWD/build/qdx.com on the Windows build tree")
endif()

if(NOT EXISTS "${QDX_HTML}")
  message(FATAL_ERROR "No qdx.html at '${QDX_HTML}': name the one a web build made "
                      "(cmake -S . -B build-web --toolchain cmake/wasm32.cmake && "
                      "cmake --build build-web) with -DQDX_HTML=$PWD/build-web/qdx.html "
                      "on the Windows build tree")
endif()

get_filename_component(stem "${QDX_ZIP}" NAME_WE)
get_filename_component(out "${QDX_ZIP}" DIRECTORY)
set(stage "${out}/${stem}")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}")

function(copy_text from to)
  file(READ "${from}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${stage}/${to}" "${text}")
endfunction()

file(COPY_FILE "${QDX_EXE}" "${stage}/qdx.exe")
file(COPY_FILE "${QDX_COM}" "${stage}/qdx.com")
file(COPY_FILE "${QDX_HTML}" "${stage}/qdx.html")
copy_text("${QDX_SOURCE_DIR}/LICENSE" LICENSE.txt)
copy_text("${QDX_SOURCE_DIR}/packaging/windows-README.txt" README.txt)

file(REMOVE "${QDX_ZIP}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E tar cf "${QDX_ZIP}" --format=zip
          qdx.exe qdx.com qdx.html LICENSE.txt README.txt
  WORKING_DIRECTORY "${stage}"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not make ${QDX_ZIP}")
endif()
file(REMOVE_RECURSE "${stage}")
message(STATUS "Made ${QDX_ZIP}")
