# Settings at the edges of what seller.hpp allows build every document: the
# build is configured with an edited copy of the seller's settings, the
# man page, both READMEs and the preview of the form are made, and they say
# what those settings say.
#   cmake -DSOURCE_DIR=<tree> -DSELLER=<seller.hpp> -DWORK_DIR=<scratch> -P edge_sellers.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(READ ${SELLER} seller)

# `text` with the setting `name`'s value (as written after `.name = `: a
# text, a number, or a list of rows, empty or not) replaced by `value`; the
# setting must be there.
function(with text name value out)
  set(setting "\\.${name} = (\"[^\"]*\"|{([ \n]*{[^}]*}([ \n]*,[ \n]*{[^}]*})*[ \n]*,?)?[ \n]*}|[0-9]+)")
  if(NOT text MATCHES "${setting}")
    message(FATAL_ERROR "no `.${name} = ...` in ${SELLER}")
  endif()
  string(REGEX REPLACE "${setting}" ".${name} = ${value}" edited "${text}")
  set(${out} "${edited}" PARENT_SCOPE)
endfunction()

set(failed 0)
# Says what is wrong with the seller `name`'s documents.
function(wrong name what)
  message(SEND_ERROR "${name}: ${what}")
  set(failed 1 PARENT_SCOPE)
endfunction()

# Builds the documents and the preview for the settings `text`; sets
# man, readme, windows and form to what was made, and built to whether it
# all was.
macro(documents_of name text)
  set(dir ${WORK_DIR}/${name})
  file(WRITE ${dir}/seller.hpp "${text}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${dir}/build -DCMAKE_BUILD_TYPE=Release
            -DQDX_SELLER=${dir}/seller.hpp
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(code EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${dir}/build -j 4 --target qdx_docs preview
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  endif()
  set(built FALSE)
  if(NOT code EQUAL 0)
    wrong(${name} "the documents and the preview are not made:\n${out}")
  else()
    set(built TRUE)
    file(READ ${dir}/build/qdx.1 man)
    file(READ ${dir}/build/README.md readme)
    file(READ ${dir}/build/windows-README.txt windows)
    file(READ ${dir}/build/preview/form.txt form)
    foreach(document man readme windows)
      if(${document} MATCHES "@QDX_")
        wrong(${name} "${document} keeps a name of its template:\n${${document}}")
      endif()
    endforeach()
    # Its page ends in CR FF.
    string(ASCII 13 12 page_end)
    string(LENGTH "${form}" length)
    math(EXPR last_two "${length} - 2")
    if(last_two GREATER 0)
      string(SUBSTRING "${form}" ${last_two} 2 form_end)
    endif()
    if(last_two LESS_EQUAL 0 OR NOT form_end STREQUAL page_end)
      wrong(${name} "the preview is no whole form:\n${form}")
    endif()
    # groff finds nothing wrong with the man page, where it is installed.
    find_program(groff groff)
    if(groff)
      execute_process(COMMAND ${groff} -man -ww -z ${dir}/build/qdx.1
                      RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
      if(NOT code EQUAL 0 OR NOT out STREQUAL "")
        wrong(${name} "groff warns about the man page:\n${out}")
      endif()
    endif()
  endif()
endmacro()

# `document` (a variable's name) holds each text given after it, as its
# words run whatever lines a paragraph is filled to.
function(expect_in name document)
  string(REPLACE "\n" " " flat "${${document}}")
  foreach(words IN LISTS ARGN)
    string(REPLACE "\n" " " words "${words}")
    string(FIND "${flat}" "${words}" at)
    if(at EQUAL -1)
      wrong(${name} "${document} does not say \"${words}\":\n${${document}}")
    endif()
  endforeach()
  set(failed ${failed} PARENT_SCOPE)
endfunction()

function(expect_not_in name document)
  string(REPLACE "\n" " " flat "${${document}}")
  foreach(words IN LISTS ARGN)
    string(REPLACE "\n" " " words "${words}")
    string(FIND "${flat}" "${words}" at)
    if(NOT at EQUAL -1)
      wrong(${name} "${document} says \"${words}\":\n${${document}}")
    endif()
  endforeach()
  set(failed ${failed} PARENT_SCOPE)
endfunction()

# An order is for one copy: the example is one copy, on its one diskette,
# and nothing speaks of further copies or diskettes.
with("${seller}" max_copies 1 text)
with("${text}" negotiable_over 1 text)
with("${text}" first_copy_price 28 text)
documents_of(one-copy "${text}")
if(built)
  expect_in(one-copy man "from 1 to 1;" "The summary prices the first copy at 28 dollars.\n"
            "An order for 1 copy on 1 diskette," "printf '1\\eny\\enY\\en' | qdx 4>form.txt")
  expect_not_in(one-copy man "further" "price list" "6 copies")
  foreach(document readme windows)
    expect_in(one-copy ${document} "An order for 1 copy on 1 diskette,"
              "\nA copy costs 28 dollars; an order is for one copy.\n")
    expect_not_in(one-copy ${document} "further diskette" "by this list" "6 copies")
  endforeach()
endif()

# Fewer copies than the example's six, as many as the notice names, and a
# single row of the price list.
with("${seller}" max_copies 4 text)
with("${text}" negotiable_over 4 text)
with("${text}" first_copy_price 28 text)
with("${text}" schedule "{{2, 20}}" text)
with("${text}" additional_diskette_price 3 text)
documents_of(four-copies "${text}")
if(built)
  expect_in(four-copies man "from 1 to 4;"
            "a price list: every copy after the first at 20 dollars each."
            "every further diskette costs 3 dollars." "An order for 4 copies on 2 diskettes,"
            "printf '4\\en2\\eny\\enY\\en'")
  foreach(document readme windows)
    expect_in(four-copies ${document} "\n- every copy after the first at 20 dollars each\n"
              "The price of more than\n4 copies is negotiable.")
  endforeach()
  foreach(document readme windows)
    expect_in(four-copies ${document} "An order for 4 copies on 2 diskettes,")
  endforeach()
endif()

# The longest product beside a one-character version, the longest payee,
# home region and contact line, and as many rows as the form then holds,
# each reached by the largest order (999 copies, whatever the seller's own
# limit is).
with("${seller}" max_copies 999 text)
with("${text}" negotiable_over 200 text)
with("${text}" product "\"Harbor Ledger Bookkeeping for Small Fleets and Yards\"" text)
with("${text}" version "\"7\"" text)
with("${text}" payee_name "\"Harbor Ledger Book-keeping Co-op Limited\"" text)
with("${text}" home_region "\"the Atlantic provinces and the New England states of U.S.A\"" text)
with("${text}" buyer_contact
     "\"Questions? Write to orders@harborledger.example or call (250) 555-0199, 9 to 5\"" text)
with("${text}" first_copy_price 28 text)
with("${text}" schedule
     "{{2, 22}, {6, 18}, {11, 15}, {21, 12}, {51, 10}, {101, 8}, {201, 7}, {401, 6}, {801, 5}}"
     text)
documents_of(longest "${text}")
if(built)
  foreach(document readme windows)
    expect_in(longest ${document} "\n    Harbor Ledger Book-keeping Co-op Limited\n"
              "Harbor Ledger Bookkeeping for Small Fleets and Yards 7 order program"
              "Questions? Write to orders@harborledger.example or call (250) 555-0199, 9 to 5"
              "- from the 801st on at 5\n")
    # Every line but the indented blocks (the program's screens, the
    # address) within 80 columns.
    string(REPLACE "\n" ";" lines "${${document}}")
    foreach(line IN LISTS lines)
      string(LENGTH "${line}" length)
      if(length GREATER 80 AND NOT line MATCHES "^ ")
        wrong(longest "${document} has a line of ${length} columns: ${line}")
      endif()
    endforeach()
  endforeach()
  expect_in(longest man "the 401st to 800th at 6, from the 801st on at 5.")
endif()

if(failed)
  message(FATAL_ERROR "a seller's documents at the edges of the settings are not as they must be")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
