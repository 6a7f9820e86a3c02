# Makes the Windows zip from qdx.exe, qdx.com, qdx.html, the licence and the
# README made for the zip (windows-README.txt); packaging/dist.cmake runs it
# with the programs it has just built, for the dist and windows-zip targets.
# Texts get CR LF line ends, as Windows users' editors expect.
foreach(variable QDX_EXE QDX_COM QDX_HTML QDX_README QDX_SOURCE_DIR QDX_ZIP)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "windows-zip.cmake needs -D${variable}=...")
  endif()
endforeach()
foreach(file QDX_EXE QDX_COM QDX_HTML QDX_README)
  if(NOT EXISTS "${${file}}")
    message(FATAL_ERROR "No ${file} at '${${file}}'")
  endif()
endforeach()

get_filename_component(stem "${QDX_ZIP}" NAME_WLE)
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
copy_text("${QDX_README}" README.txt)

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
