# What a seller sees when a setting cannot work: the build is configured
# with an edited copy of the seller's settings, and it must stop, saying
# what is wrong once, at the setting's line of that file, and leave no
# file that dist made before in its dist folder; at a limit it must build,
# and the program price the largest order to the dollar.
#   cmake -DSOURCE_DIR=<tree> -DSELLER=<seller.hpp> -DFACTS=<facts.cmake> -DWORK_DIR=<scratch>
#         -P seller_check.cmake
# FACTS is the build's reading of SELLER (cmake/seller.cmake).
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(READ ${SELLER} seller)

# `seller` with `from` replaced by `to`, which must be there.
function(edited from to out)
  string(FIND "${seller}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no `${from}` in ${SELLER}")
  endif()
  string(REPLACE "${from}" "${to}" text "${seller}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The line of `text` on which `mark` first stands.
function(line_of text mark out)
  string(FIND "${text}" "${mark}" at)
  string(SUBSTRING "${text}" 0 ${at} before)
  string(REGEX MATCHALL "\n" ends "${before}")
  list(LENGTH ends n)
  math(EXPR n "${n} + 1")
  set(${out} ${n} PARENT_SCOPE)
endfunction()

function(configure name text result output)
  set(dir ${WORK_DIR}/${name})
  file(WRITE ${dir}/seller.hpp "${text}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${dir}/build -DCMAKE_BUILD_TYPE=Release
            -DQDX_SELLER=${dir}/seller.hpp
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

set(failed 0)
# Configured with `text`, the build stops and says `says` once, at the
# line where `mark` stands; and so for each further pair of a mark and
# what is said there, all in the one configure, down the file; and what
# dist made there before is gone.
function(expect_refused name text mark says)
  set(earlier ${WORK_DIR}/${name}/build/dist/qdx_1.0-1_amd64.deb)
  file(WRITE ${earlier} "made for the settings before")
  configure(${name} "${text}" code output)
  # The messages hold ';', so the pairs are read by their argument's
  # number, not as a list.
  math(EXPR last_mark "${ARGC} - 2")
  set(previous -1)
  set(wrong "")
  foreach(i RANGE 2 ${last_mark} 2)
    math(EXPR j "${i} + 1")
    set(at_mark "${ARGV${i}}")
    set(at_says "${ARGV${j}}")
    line_of("${text}" "${at_mark}" line)
    set(wanted "${WORK_DIR}/${name}/seller.hpp:${line}: ${at_says}")
    string(FIND "${output}" "${wanted}" first)
    string(FIND "${output}" "${wanted}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last OR NOT first GREATER previous)
      string(APPEND wrong "  ${wanted}\n")
    endif()
    set(previous ${first})
  endforeach()
  if(code EQUAL 0 OR wrong)
    message(SEND_ERROR "${name}: the build did not stop saying, once and in this order,\n"
                       "${wrong}it said (exit ${code}):\n${output}")
  elseif(EXISTS ${earlier})
    message(SEND_ERROR "${name}: the refused build left ${earlier}, made before")
  else()
    message(STATUS "refused as it must be, once: ${name}")
  endif()
endfunction()

# The seller's file with its price list (of any rows, or none) replaced by
# `rows` and the first copy at 28 dollars, so that the rows below are
# refused for their own fault whatever the seller's prices are.
function(with_schedule rows out)
  string(REGEX REPLACE
         "\\.schedule = {([ \n]*{[^}]*}([ \n]*,[ \n]*{[^}]*})*[ \n]*,?)?[ \n]*}" ".schedule = ${rows}"
         text "${seller}")
  string(REGEX REPLACE "\\.first_copy_price = [0-9]+" ".first_copy_price = 28" text "${text}")
  if(text STREQUAL seller)
    message(FATAL_ERROR "no `.schedule = {...}` in ${SELLER}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The price list as the copies of each band, the meaning it had before.
with_schedule("{{4, 22}, {5, 18}, {10, 15}, {30, 12}, {50, 10}, {65535, 8}}" text)
expect_refused(copies-per-row "${text}" ".schedule ="
  ".schedule, row 1 {4, 22}: from copy 4; the first row is from copy 2, the copy after the first")

# A row a line, the third dearer than the second: its own line is named.
with_schedule("{\n        {2, 22},\n        {6, 18},\n        {11, 19},\n        {21, 12},\n        {51, 10}}"
              text)
expect_refused(rising "${text}" "{11, 19}"
  ".schedule, row 3 {11, 19}: $19 each, above row 2's $18; a row's price is at most the one before it")

# Thirteen rows: one page holds eleven, a row less for the payee's name on
# a line of its own (past the payment line's 19 characters) and for the
# buyer's contact line.
include(${FACTS})
set(rows_most 11)
set(took "")
string(LENGTH "${QDX_PAYEE_NAME}" payee_length)
if(payee_length GREATER 19)
  math(EXPR rows_most "${rows_most} - 1")
  set(took ", .payee_name on a line of its own")
endif()
if(NOT "${QDX_BUYER_CONTACT}" STREQUAL "")
  math(EXPR rows_most "${rows_most} - 1")
  if(took STREQUAL "")
    set(took ", .buyer_contact's line")
  else()
    string(APPEND took " and .buyer_contact's line")
  endif()
endif()
set(thirteen "{2, 22}, {6, 18}, {11, 15}, {21, 12}, {51, 10}, {101, 8}, {111, 8}, {121, 8}, {131, 8}, {141, 8}, {151, 8}, {161, 8}, {171, 8}")
string(REGEX MATCHALL "{[^}]*}" first_past "${thirteen}")
list(GET first_past ${rows_most} first_past)
math(EXPR first_past_row "${rows_most} + 1")
with_schedule("{${thirteen}}" text)
expect_refused(thirteen-rows "${text}" "${first_past}"
  ".schedule, row ${first_past_row} ${first_past}: 13 rows; at most ${rows_most} fit: the largest order's form, a line a row, fills its one sheet of 66 lines with ${rows_most}${took}")

# A product's name past printable ASCII.
string(REGEX REPLACE "\\.product = \"[^\"]*\"" ".product = \"Harbor Lédger\"" text "${seller}")
expect_refused(not-ascii "${text}" ".product ="
  ".product: character 9 is not printable ASCII; texts are printable ASCII, from space to '~'")

# Three mistakes: a product too long for the banner beside its version,
# a version that does not start with a digit, and more copies than the
# summary shows: each said once, at its own line, in one configure.
string(REGEX REPLACE "\\.product = \"[^\"]*\"" ".product = \"A product name of fifty-two characters, all printabl\""
       text "${seller}")
string(REGEX REPLACE "\\.version = \"[^\"]*\"" ".version = \"v1\"" text "${text}")
string(REGEX REPLACE "\\.max_copies = [0-9]+" ".max_copies = 1000" text "${text}")
expect_refused(three-at-once "${text}"
  ".product =" ".product: 52 characters; 1 to 51 fit the banner's 79 columns with a space, .version's 2 characters and 25 more"
  ".version =" ".version: \"v1\"; a version starts with a digit and holds only A-Z, a-z, 0-9, '.', '+' and '~' (it names the package and the zip)"
  ".max_copies =" ".max_copies: 1000 copies; from 1 to 999 copies fit (three columns on the summary)")

# The contact without an address.
string(REGEX REPLACE "\\.contact = \"[^\"]*\"" ".contact = \"Fenwick Data Works\"" text "${seller}")
expect_refused(contact "${text}" ".contact ="
  ".contact: \"Fenwick Data Works\"; a name, a space and an address in <>")

# A file written before the settings' type moved, which includes it by its
# former name: it builds, and the configure says at that line what to
# change it to.
edited("#include \"settings/settings.hpp\"" "#include \"order/settings.hpp\"" text)
configure(old-include "${text}" code output)
line_of("${text}" "#include \"order/settings.hpp\"" line)
string(FIND "${output}" "${WORK_DIR}/old-include/seller.hpp:${line}: \"order/settings.hpp\" is now \"settings/settings.hpp\"" said)
if(code EQUAL 0)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/old-include/build -j 4 --target qdx
                  RESULT_VARIABLE code OUTPUT_VARIABLE built ERROR_VARIABLE built)
  string(APPEND output "${built}")
endif()
if(NOT code EQUAL 0 OR said EQUAL -1)
  message(SEND_ERROR "old-include: not built, or not told at line ${line} what to change:\n${output}")
else()
  message(STATUS "built from a file with the former include, and told what to change")
endif()

# The largest order one dollar past what its amounts hold, and at it: its
# copies as the seller's price list prices them, a diskette each at $1,
# and the charge for delivery the rest (for the default settings, copies
# of $8,408, 998 diskettes and a charge of $56,129).
set(most ${QDX_MAX_COPIES})
set(copies_amount ${QDX_FIRST_COPY_PRICE})
set(copy 2)
set(price 0)
set(rows ${QDX_SCHEDULE})
while(copy LESS_EQUAL most)
  if(rows)
    list(GET rows 0 row)
    string(REPLACE ":" ";" row "${row}")
    list(GET row 0 from)
    if(from EQUAL copy)
      list(GET row 1 price)
      list(REMOVE_AT rows 0)
    endif()
  endif()
  math(EXPR copies_amount "${copies_amount} + ${price}")
  math(EXPR copy "${copy} + 1")
endwhile()
math(EXPR charge "65535 - ${copies_amount} - (${most} - 1)")
math(EXPR one_past "${charge} + 1")
string(REGEX REPLACE "\\.additional_diskette_price = [0-9]+" ".additional_diskette_price = 1"
       base "${seller}")
string(REGEX REPLACE "\\.outside_delivery_charge = [0-9]+" ".outside_delivery_charge = ${one_past}"
       text "${base}")
# Dollars as the message writes them: "$8,408".
function(dollars n out)
  set(text "")
  while(n GREATER_EQUAL 1000)
    math(EXPR rest "${n} % 1000")
    math(EXPR n "${n} / 1000")
    string(LENGTH "${rest}" digits)
    math(EXPR digits "3 - ${digits}")
    string(REPEAT "0" ${digits} zeros)
    set(text ",${zeros}${rest}${text}")
  endwhile()
  set(${out} "$${n}${text}" PARENT_SCOPE)
endfunction()
math(EXPR extra "${most} - 1")
dollars(${copies_amount} copies_dollars)
dollars(${extra} diskettes_dollars)
dollars(${one_past} charge_dollars)
set(copies_word copies)
if(most EQUAL 1)
  set(copies_word copy)
endif()
set(diskettes_word diskettes)
if(extra EQUAL 1)
  set(diskettes_word diskette)
endif()
# The charge alone tips it: said at its line, with the parts.
expect_refused(past-the-limit "${text}" ".outside_delivery_charge ="
  ".outside_delivery_charge: the largest order comes to $65,536: ${most} ${copies_word} for ${copies_dollars}, ${extra} more ${diskettes_word} for ${diskettes_dollars} and delivery outside ${QDX_HOME_REGION} for ${charge_dollars}; at most $65,535 fits")

string(REGEX REPLACE "\\.outside_delivery_charge = [0-9]+" ".outside_delivery_charge = ${charge}"
       text "${base}")
configure(at-the-limit "${text}" code output)
if(NOT code EQUAL 0)
  message(SEND_ERROR "at-the-limit: a largest order of $65,535 is refused:\n${output}")
else()
  set(build ${WORK_DIR}/at-the-limit/build)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} -j 4 --target qdx
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  file(WRITE ${WORK_DIR}/answers.txt "${most}\n${most}\nn\nN\n")
  execute_process(COMMAND ${build}/qdx INPUT_FILE ${WORK_DIR}/answers.txt
                  OUTPUT_VARIABLE screen RESULT_VARIABLE ran)
  # The amounts five columns wide, as $65,535 needs.
  foreach(amount charge copies_amount)
    string(LENGTH "${${amount}}" digits)
    math(EXPR digits "5 - ${digits}")
    string(REPEAT " " ${digits} ${amount}_shown)
    string(APPEND ${amount}_shown "${${amount}}.00")
  endforeach()
  string(FIND "${screen}" "Total:   $65535.00 (taxes included)" total)
  string(FIND "${screen}" "First diskette:   $${charge_shown}" charge_at)
  string(FIND "${screen}" "Subtotal:   $${copies_amount_shown}" subtotal)
  if(NOT code EQUAL 0 OR NOT ran EQUAL 0 OR total EQUAL -1 OR charge_at EQUAL -1 OR subtotal EQUAL -1)
    message(SEND_ERROR "at-the-limit: not built, or the largest order not priced at $65,535:\n"
                       "${out}\n${screen}")
  else()
    message(STATUS "built and priced at the limit: $65,535")
  endif()
endif()

file(REMOVE_RECURSE ${WORK_DIR})
