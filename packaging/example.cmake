# The worked example the documents and the preview show, and the runs of
# the program they are read from.
#
# qdx_screen_of(ANSWERS OUT): the screen of one run of QDX with ANSWERS
# (separated by spaces, one a line), with LF line ends, its input kept in
# QDX_SCREENS_DIR; a stop when the run does not end well.
#
# qdx_value_of(TEXT REGEX WHAT OUT): the first group of REGEX's first match
# in TEXT, or a stop naming WHAT was looked for.
#
# qdx_example_order(COPIES DISKETTES ANSWERS): the worked example's order,
# 6 copies on 2 diskettes delivered to the home region, or as many as the
# program takes when it takes fewer (1 copy, then on 1 diskette, with no
# diskettes question); ANSWERS its answers to the first three questions.
function(qdx_screen_of answers out)
  string(MD5 name "${answers}")
  set(input "${QDX_SCREENS_DIR}/${name}.txt")
  string(REPLACE " " "\n" lines "${answers}")
  file(WRITE "${input}" "${lines}\n")
  execute_process(COMMAND "${QDX}" INPUT_FILE "${input}" OUTPUT_VARIABLE screen
                  ERROR_VARIABLE errors RESULT_VARIABLE code)
  if(NOT code STREQUAL "0" OR NOT errors STREQUAL "")
    message(FATAL_ERROR "${QDX} with the answers ${answers} ended with ${code}: ${errors}")
  endif()
  string(REPLACE "\r\n" "\n" screen "${screen}")
  set(${out} "${screen}" PARENT_SCOPE)
endfunction()

function(qdx_value_of text regex what out)
  if(NOT text MATCHES "${regex}")
    message(FATAL_ERROR "The program's screen shows no ${what} (looked for '${regex}'):\n${text}")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

function(qdx_example_order copies_out diskettes_out answers_out)
  # One copy is an order every seller takes; its screen says how many
  # one order may hold.
  qdx_screen_of("1 y N" one)
  qdx_value_of("${one}" "\\(1-([0-9]+)\\)" "largest order" most)
  set(copies 6)
  if(most LESS copies)
    set(copies ${most})
  endif()
  if(copies EQUAL 1)
    set(${copies_out} 1 PARENT_SCOPE)
    set(${diskettes_out} 1 PARENT_SCOPE)
    set(${answers_out} "1 y" PARENT_SCOPE)
  else()
    set(${copies_out} ${copies} PARENT_SCOPE)
    set(${diskettes_out} 2 PARENT_SCOPE)
    set(${answers_out} "${copies} 2 y" PARENT_SCOPE)
  endif()
endfunction()
