# Edits to the schedule, the texts and the payee that would print a wrong
# field must not compile. Each case edits a copy of the core's sources and
# compiles the file it names; the unedited copy must compile.
#   cmake -DCXX=<compiler> -DSOURCE_DIR=<tree> -DWORK_DIR=<scratch> -P compile_checks.cmake
cmake_minimum_required(VERSION 3.25)

# file | text to replace | its replacement | what the compiler must say
set(cases
  "order/summary.hpp|{65535, 8}|{65535, 12}|an amount does not fit its field"
  "order/summary.hpp|{4, 22}|{4, 122}|a unit price does not fit its field"
  "order/summary.hpp|{5, 18}|{0, 18}|a schedule row of no copies would end the price list"
  "order/summary.hpp|{65535, 8}|{500, 8}|the schedule's last row must take all the rest"
  "order/summary.hpp|{65535, 8}|{65535, 9}|the total does not fit its field"
  "order/summary.hpp|first_copy_price = 28|first_copy_price = 29|the first copy's line must spell its price"
  "order/summary.hpp|outside_delivery_charge = 8|outside_delivery_charge = 9|the first diskette's charge must spell"
  "order/order.hpp|max_copies = 999|max_copies = 998|the copies prompt must spell max_copies"
  "text/pool.hpp|(1-999) : |(1-9999) : |the copies prompt must spell max_copies"
  "text/payee.inc|\"Maplewick Softworks\"|\"Maplewick Softworks!\"|the payee's name must fit"
  "text/payee.inc|\"Nowhereville, Ontario\"|\"Nowhereville, Ontario, a town whose name is far too long for the form\"|each payee address line must fit"
)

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

set(failed 0)
set(n 0)
foreach(case ${cases})
  math(EXPR n "${n} + 1")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 from)
  list(GET parts 2 to)
  list(GET parts 3 said)
  compile_copy(case${n} tree output)
  file(READ ${tree}/${file} text)
  string(FIND "${text}" "${from}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "case ${n}: no '${from}' in ${file}")
    set(failed 1)
    continue()
  endif()
  string(REPLACE "${from}" "${to}" text "${text}")
  file(WRITE ${tree}/${file} "${text}")
  set(refused OFF)
  foreach(unit ${units})
    compile(${tree} ${unit} code output)
    string(FIND "${output}" "${said}" told)
    if(NOT code EQUAL 0 AND NOT told EQUAL -1)
      set(refused ON)
    endif()
  endforeach()
  if(refused)
    message(STATUS "refused as it must be: ${file}: ${from} -> ${to}")
  else()
    message(SEND_ERROR "case ${n} compiled or failed otherwise: ${file}: ${from} -> ${to} "
                       "(expected \"${said}\")")
    set(failed 1)
  endif()
  file(REMOVE_RECURSE ${tree})
endforeach()
file(REMOVE_RECURSE ${WORK_DIR}/unedited)
