# The form of the worked example (6 copies, 2 diskettes, delivered in
# Canada, printed) as the printer gets it, for a seller to look at:
#   cmake -DQDX=build/qdx -DOUT_DIR=build/preview -P packaging/preview.cmake
# The program writes the form to fd 4 when it is open, so no print queue is
# used. OUT_DIR/form.txt holds the bytes as they are; OUT_DIR/form.pdf the
# page, where cupsfilter (cups-filters) or Ghostscript can make it.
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
file(WRITE "${OUT_DIR}/answers.txt" "6\n2\ny\nY\n")
execute_process(
  COMMAND sh -c "exec \"$0\" <\"$1\" >/dev/null 4>\"$2\"" "${QDX}" "${OUT_DIR}/answers.txt" "${form}"
  ERROR_VARIABLE errors RESULT_VARIABLE code)
file(SIZE "${form}" size)
if(NOT code STREQUAL "0" OR NOT errors STREQUAL "" OR size EQUAL 0)
  message(FATAL_ERROR "${QDX} did not write the form (exit ${code}): ${errors}")
endif()
message(STATUS "preview: the form as the printer gets it (CR LF, a closing CR FF): ${form}")

find_program(cupsfilter cupsfilter PATHS /usr/sbin /usr/local/sbin /usr/lib/cups)
find_program(gs gs)
if(cupsfilter)
  # The text filter alone, run here; it talks to no scheduler.
  execute_process(COMMAND "${cupsfilter}" -m application/pdf -i text/plain "${form}"
                  OUTPUT_FILE "${pdf}" ERROR_FILE "${OUT_DIR}/cupsfilter.log" RESULT_VARIABLE code)
  set(made_by cupsfilter)
elseif(gs)
  # gs's own text printer, at a size that keeps the form's lines on one
  # page; its line breaks are LF, and the form's closing FF would start a
  # second, empty page.
  file(READ "${form}" text)
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE "\f" "" text "${text}")
  file(WRITE "${OUT_DIR}/form-lf.txt" "${text}")
  execute_process(COMMAND "${gs}" -q -dNOPAUSE -dBATCH -dSAFER "--permit-file-read=${OUT_DIR}/"
                          -sDEVICE=pdfwrite -sPAPERSIZE=letter "-sOutputFile=${pdf}"
                          -- gslp.ps -B -fCourier9 "${OUT_DIR}/form-lf.txt"
                  OUTPUT_FILE "${OUT_DIR}/gs.log" ERROR_FILE "${OUT_DIR}/gs.log" RESULT_VARIABLE code)
  set(made_by Ghostscript)
else()
  message(STATUS "preview: form.pdf is not made: neither cupsfilter (cups-filters) nor gs "
                 "(ghostscript) is installed")
  return()
endif()
if(NOT code STREQUAL "0" OR NOT EXISTS "${pdf}")
  file(REMOVE "${pdf}")
  message(FATAL_ERROR "${made_by} could not make ${pdf} (see the log in ${OUT_DIR})")
endif()
message(STATUS "preview: the form as one page of PDF, by ${made_by}: ${pdf}")
