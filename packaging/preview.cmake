# The form of the worked example (6 copies, 2 diskettes, delivered to the
# home region, printed; fewer where an order takes fewer) as the printer
# gets it, for a seller to look at:
#   cmake -DQDX=build/qdx -DOUT_DIR=build/preview -P packaging/preview.cmake
# The program writes the form to fd 4 when it is open, so no print queue is
# used. OUT_DIR/form.txt holds the bytes as they are; OUT_DIR/form.pdf the
# page, where Ghostscript is installed: its own text printer (gslp) sets
# the form in a standard Courier whose text a PDF reader can copy or
# search (pdftotext shows the form's words), 66 lines to the sheet.
cmake_minimum_required(VERSION 3.25)
foreach(variable QDX OUT_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "preview.cmake needs -D${variable}=...")
  endif()
endforeach()
file(MAKE_DIRECTORY "${OUT_DIR}")
set(form "${OUT_DIR}/form.txt")
set(pdf "${OUT_DIR}/form.pdf")
file(REMOVE "${form}" "${pdf}")
include("${CMAKE_CURRENT_LIST_DIR}/example.cmake")
set(QDX_SCREENS_DIR "${OUT_DIR}")
qdx_example_order(copies diskettes answers)
string(REPLACE " " "\n" answers "${answers}")
file(WRITE "${OUT_DIR}/answers.txt" "${answers}\nY\n")
execute_process(
  COMMAND sh -c "exec \"$0\" <\"$1\" >/dev/null 4>\"$2\"" "${QDX}" "${OUT_DIR}/answers.txt" "${form}"
  ERROR_VARIABLE errors RESULT_VARIABLE code)
file(SIZE "${form}" size)
if(NOT code STREQUAL "0" OR NOT errors STREQUAL "" OR size EQUAL 0)
  message(FATAL_ERROR "${QDX} did not write the form (exit ${code}): ${errors}")
endif()
message(STATUS "preview: the form as the printer gets it (CR LF, a closing CR FF): ${form}")

find_program(gs gs)
if(NOT gs)
  message(STATUS "preview: form.pdf is not made: gs (Debian: ghostscript) is not installed")
  return()
endif()
# Its line breaks are LF, and the form's closing FF would start a second,
# empty page. Courier 8 with half-inch margins holds a sheet's 66 lines.
file(READ "${form}" text)
string(REPLACE "\r" "" text "${text}")
string(REPLACE "" "" text "${text}")
file(WRITE "${OUT_DIR}/form-lf.txt" "${text}")
execute_process(COMMAND "${gs}" -q -dNOPAUSE -dBATCH -dSAFER "--permit-file-read=${OUT_DIR}/"
                        -sDEVICE=pdfwrite -sPAPERSIZE=letter "-sOutputFile=${pdf}"
                        -- gslp.ps -B -fCourier8 --margin-top 0.5 --margin-bottom 0.5
                        "${OUT_DIR}/form-lf.txt"
                OUTPUT_FILE "${OUT_DIR}/gs.log" ERROR_FILE "${OUT_DIR}/gs.log" RESULT_VARIABLE code)
set(made_by Ghostscript)
if(NOT code STREQUAL "0" OR NOT EXISTS "${pdf}")
  file(REMOVE "${pdf}")
  message(FATAL_ERROR "${made_by} could not make ${pdf} (see the log in ${OUT_DIR})")
endif()
message(STATUS "preview: the form as one page of PDF, by ${made_by}: ${pdf}")
