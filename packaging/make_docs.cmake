# Makes the man page and the packaged READMEs for the program just built:
#   cmake -DQDX=build/qdx -DSOURCE_DIR=. -DOUT_DIR=build -DPRODUCT=QDX -DVERSION=1.1
#         -P packaging/make_docs.cmake
# Their worked example (6 copies, 2 diskettes, delivered in Canada) is the
# program's own screen, and every price and limit they name is read from
# what the program prints, so the documents show what this build of the
# program does, for whatever seller it was built.
#
# Writes OUT_DIR/qdx.1 (from qdx.1.in), OUT_DIR/README.md (the tree's
# README.md with its worked example made anew) and
# OUT_DIR/windows-README.txt (from packaging/windows-README.txt.in).
cmake_minimum_required(VERSION 3.25)
foreach(variable QDX SOURCE_DIR OUT_DIR PRODUCT VERSION)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "make_docs.cmake needs -D${variable}=...")
  endif()
endforeach()
file(MAKE_DIRECTORY "${OUT_DIR}/docs-input")

# The screen of one run with these answers, with LF line ends. N to the
# last question: nothing goes to a printer.
function(screen_of answers out)
  string(MD5 name "${answers}")
  set(input "${OUT_DIR}/docs-input/${name}.txt")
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

# The first match of regex in text, its first group, or a stop naming what
# was looked for.
function(value_of text regex what out)
  if(NOT text MATCHES "${regex}")
    message(FATAL_ERROR "The program's screen shows no ${what} (looked for '${regex}'):\n${text}")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# "1 dollar", "8 dollars".
function(dollars amount out)
  if(amount STREQUAL "1")
    set(${out} "1 dollar" PARENT_SCOPE)
  else()
    set(${out} "${amount} dollars" PARENT_SCOPE)
  endif()
endfunction()

# The worked example as a buyer sees it at a terminal: each answer typed
# after its question, the last one Y.
screen_of("6 2 y N" example)
set(typed "")
set(rest "${example}")
foreach(answer 6 2 y)
  string(FIND "${rest}" " : \n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The worked example's screen has fewer than four questions:\n${example}")
  endif()
  math(EXPR after "${at} + 3")
  string(SUBSTRING "${rest}" 0 ${after} head)
  string(SUBSTRING "${rest}" ${after} -1 rest)
  string(APPEND typed "${head}${answer}\n")
endforeach()
if(NOT rest MATCHES " : $")
  message(FATAL_ERROR "The worked example's screen does not end at its fourth question:\n${example}")
endif()
string(APPEND typed "${rest}Y")
# Indented by four, as a block of a README; blank lines stay empty.
string(REGEX REPLACE "\n([^\n])" "\n    \\1" indented "\n${typed}")
string(SUBSTRING "${indented}" 1 -1 indented)

# The prices and limits, as the program prints them: every row of the
# schedule shows in the summary of the largest order, and the diskette
# charges in an order of 2 delivered elsewhere.
value_of("${example}" "\\(1-([0-9]+)\\)" "largest order" max_copies)
value_of("${example}" "Over ([0-9]+) copies" "negotiable limit" negotiable_over)
screen_of("${max_copies} 1 n N" largest)
value_of("${largest}" "1 copy +@ \\$ *([0-9]+) " "first copy's price" first_copy)
string(REGEX MATCHALL "copies @ \\$ *[0-9]+ each" rows "${largest}")
list(LENGTH rows row_count)
if(row_count EQUAL 0)
  message(FATAL_ERROR "The summary of ${max_copies} copies shows no row of the schedule:\n${largest}")
endif()
list(GET rows 0 first_row)
list(GET rows -1 last_row)
string(REGEX REPLACE "[^0-9]" "" highest "${first_row}")
string(REGEX REPLACE "[^0-9]" "" lowest "${last_row}")
screen_of("2 2 n N" outside)
value_of("${outside}" "First diskette: +\\$ *([0-9]+)\\.00" "charge for delivery elsewhere"
         outside_charge)
value_of("${outside}" "1 additional diskette\\(s\\): +\\$ *([0-9]+)\\.00"
         "price of an additional diskette" additional)

set(QDX_PRODUCT "${PRODUCT}")
set(QDX_VERSION "${VERSION}")
set(QDX_MAX_COPIES "${max_copies}")
set(QDX_NEGOTIABLE_OVER "${negotiable_over}")
dollars("${first_copy}" QDX_FIRST_COPY)
dollars("${outside_charge}" QDX_OUTSIDE_CHARGE)
dollars("${additional}" QDX_ADDITIONAL_DISKETTE)
if(row_count EQUAL 1 OR highest STREQUAL lowest)
  dollars("${lowest}" each)
  set(QDX_SCHEDULE "at ${each} a copy")
else()
  set(QDX_SCHEDULE "falling from ${highest} to ${lowest} dollars a copy")
endif()

# The man page: the example as roff text, set as it is.
string(REPLACE "\\" "\\e" roff "${typed}")
string(REPLACE "-" "\\-" roff "${roff}")
set(QDX_WORKED_EXAMPLE "$ qdx\n${roff}")
configure_file("${SOURCE_DIR}/qdx.1.in" "${OUT_DIR}/qdx.1" @ONLY)

# The Windows README: its title underlined to its length.
set(QDX_WORKED_EXAMPLE "    C:\\> qdx\n${indented}")
string(LENGTH "${PRODUCT} ${VERSION} order program for Windows" title_length)
string(REPEAT "=" ${title_length} QDX_TITLE_RULE)
configure_file("${SOURCE_DIR}/packaging/windows-README.txt.in" "${OUT_DIR}/windows-README.txt"
               @ONLY)

# The README: the tree's own, its worked example (the block after
# "    $ build/qdx") made anew.
file(READ "${SOURCE_DIR}/README.md" readme)
set(opening "\n    $ build/qdx\n")
string(FIND "${readme}" "${opening}" start)
if(start EQUAL -1)
  message(FATAL_ERROR "README.md: no worked example, a block starting with '    $ build/qdx'")
endif()
math(EXPR start "${start} + 1")
string(SUBSTRING "${readme}" 0 ${start} before)
string(SUBSTRING "${readme}" ${start} -1 after)
# The block ends at its first line that is neither blank nor indented.
if(NOT after MATCHES "^(    [^\n]*\n|\n)*")
  message(FATAL_ERROR "README.md: the worked example cannot be read")
endif()
string(LENGTH "${CMAKE_MATCH_0}" block_length)
string(SUBSTRING "${after}" ${block_length} -1 after)
file(WRITE "${OUT_DIR}/README.md" "${before}    $ build/qdx\n${indented}\n\n${after}")
