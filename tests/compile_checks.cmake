# Edits to the schedule, the texts and the payee that would print a wrong
# field must not compile. Each case edits a copy of the core's sources and
# compiles the file it names; the unedited copy must compile.
#   cmake -DCXX=<compiler> -DSOURCE_DIR=<tree> -DWORK_DIR=<scratch> -P compile_checks.cmake
cmake_minimum_required(VERSION 3.25)

# Each case finds what it edits by its shape (the schedule's rows, a named
# constant, the payee's strings), not by today's values, so that it stays
# meaningful after any sound edit of the prices or the payee.
#   file | regular expression | what the match becomes | what the compiler must say
# In the replacement, @ROWS:<count>,<price>@ makes every schedule row that
# (\1 and \2 stand for a row's own count and price), @FIRST:<row>@ the
# first row only, and @PLUS1@ / @TIMES10@ the matched number plus one or
# times ten and nine.
set(cases
  "order/summary.hpp|@FIRST:{65535, 99}@|an amount does not fit its field"
  "order/summary.hpp|@FIRST:{1, 122}@|a unit price does not fit its field"
  "order/summary.hpp|@FIRST:{0, 1}@|a schedule row of no copies would end the price list"
  "order/summary.hpp|@ROWS:{1, \\2}@|the schedule's last row must take all the rest"
  "order/summary.hpp|@ROWS:{\\1, 10}@|the total does not fit its field"
  "order/summary.hpp|first_copy_price = ([0-9]+)@PLUS1@|the first copy's line must spell its price"
  "order/summary.hpp|outside_delivery_charge = ([0-9]+)@PLUS1@|the first diskette's charge must spell"
  "order/order.hpp|max_copies = ([0-9]+)@PLUS1@|the copies prompt must spell max_copies"
  "text/pool.hpp|\\(1-([0-9]+)\\) : @TIMES10@|the copies prompt must spell max_copies"
  "text/payee.inc|QDX_PAYEE_NAME \"[^\"]*\"@=QDX_PAYEE_NAME \"A name of twenty chr\"|the payee's name must fit"
  "text/payee.inc|QDX_PAYEE_TOWN \"[^\"]*\"@=QDX_PAYEE_TOWN \"A town, a province and more: far more than the form has room for.\"|each payee address line must fit"
)

# The schedule's rows, as they stand between `schedule[] = {` and `};`.
set(row_re "{ *([0-9]+) *, *([0-9]+) *}")

# Applies one case's edit to `text`; sets `edited` (empty when the shape is
# not found).
function(edit text how edited)
  set(${edited} "" PARENT_SCOPE)
  string(REGEX MATCH "schedule\\[\\] = {([^;]*)};" schedule "${text}")
  if(how MATCHES "^@(FIRST|ROWS):(.*)@$")
    set(row "${CMAKE_MATCH_2}")
    if(NOT schedule)
      return()
    endif()
    if(CMAKE_MATCH_1 STREQUAL "FIRST")
      string(REGEX REPLACE "^(schedule\\[\\] = {[^{]*)${row_re}" "\\1${row}" new "${schedule}")
    else()
      string(REGEX REPLACE "${row_re}" "${row}" new "${schedule}")
    endif()
  elseif(how MATCHES "@(PLUS1|TIMES10)@$")
    string(REGEX REPLACE "@(PLUS1|TIMES10)@$" "" re "${how}")
    string(REGEX MATCH "${re}" found "${text}")
    if(NOT found)
      return()
    endif()
    set(value "${CMAKE_MATCH_1}")
    if(how MATCHES "@PLUS1@$")
      math(EXPR changed "${value} + 1")
    else()
      math(EXPR changed "${value} * 10 + 9")
    endif()
    string(REPLACE "${value}" "${changed}" new "${found}")
    set(schedule "${found}")
  elseif(how MATCHES "^(.*)@=(.*)$")
    set(new "${CMAKE_MATCH_2}")
    string(REGEX MATCH "${CMAKE_MATCH_1}" schedule "${text}")
    if(NOT schedule)
      return()
    endif()
  else()
    message(FATAL_ERROR "a case of no known kind: ${how}")
  endif()
  if(new STREQUAL schedule)
    return()
  endif()
  string(REPLACE "${schedule}" "${new}" result "${text}")
  set(${edited} "${result}" PARENT_SCOPE)
endfunction()

function(compile_copy name result output)
  set(copy ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${copy})
  file(MAKE_DIRECTORY ${copy})
  foreach(dir order console text)
    file(COPY ${SOURCE_DIR}/${dir} DESTINATION ${copy})
  endforeach()
  set(${result} ${copy} PARENT_SCOPE)
endfunction()

function(compile tree source result output)
  execute_process(
    COMMAND ${CXX} -std=c++20 -fsyntax-only -ffreestanding -fno-exceptions -fno-rtti
            -I ${tree} ${tree}/${source}
    RESULT_VARIABLE code ERROR_VARIABLE err OUTPUT_VARIABLE out)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

set(units order/summary.cpp order/entry.cpp order/form.cpp)

compile_copy(unedited tree output)
foreach(unit ${units})
  compile(${tree} ${unit} code output)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "The unedited ${unit} does not compile:\n${output}")
  endif()
endforeach()

set(n 0)
foreach(case ${cases})
  math(EXPR n "${n} + 1")
  string(FIND "${case}" "|" first)
  string(FIND "${case}" "|" last REVERSE)
  string(SUBSTRING "${case}" 0 ${first} file)
  math(EXPR how_at "${first} + 1")
  math(EXPR how_length "${last} - ${first} - 1")
  string(SUBSTRING "${case}" ${how_at} ${how_length} how)
  math(EXPR said_at "${last} + 1")
  string(SUBSTRING "${case}" ${said_at} -1 said)
  compile_copy(case${n} tree output)
  file(READ ${tree}/${file} text)
  edit("${text}" "${how}" edited)
  if(edited STREQUAL "")
    message(SEND_ERROR "case ${n}: nothing of the shape ${how} in ${file}")
    continue()
  endif()
  file(WRITE ${tree}/${file} "${edited}")
  set(refused OFF)
  foreach(unit ${units})
    compile(${tree} ${unit} code output)
    string(FIND "${output}" "${said}" told)
    if(NOT code EQUAL 0 AND NOT told EQUAL -1)
      set(refused ON)
    endif()
  endforeach()
  if(refused)
    message(STATUS "refused as it must be: ${file}: ${how}")
  else()
    message(SEND_ERROR "case ${n} compiled or failed otherwise: ${file}: ${how} "
                       "(expected \"${said}\")")
  endif()
  file(REMOVE_RECURSE ${tree})
endforeach()
file(REMOVE_RECURSE ${WORK_DIR}/unedited)
