# Makes the man page and the packaged READMEs for the program just built:
#   cmake -DQDX=build/qdx -DSOURCE_DIR=. -DOUT_DIR=build -DFACTS=build/seller-facts/facts.cmake
#         -P packaging/make_docs.cmake
# FACTS is the seller's facts as the build read them (cmake/seller.cmake):
# the product, the version and whom to pay.
# Their worked example (6 copies, 2 diskettes, delivered to the home region) is the
# program's own screen, and every price and limit they name is read from
# what the program prints, so the documents show what this build of the
# program does, for whatever seller it was built.
#
# Writes OUT_DIR/qdx.1 (from qdx.1.in), OUT_DIR/README.md (the package's
# README, a buyer's, from packaging/README.in) and
# OUT_DIR/windows-README.txt (from packaging/windows-README.txt.in).
cmake_minimum_required(VERSION 3.25)
foreach(variable QDX SOURCE_DIR OUT_DIR FACTS)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "make_docs.cmake needs -D${variable}=...")
  endif()
endforeach()
include("${FACTS}")
include("${SOURCE_DIR}/packaging/fit.cmake")
set(PRODUCT "${QDX_PRODUCT}")
set(VERSION "${QDX_VERSION}")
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
string(REGEX MATCHALL "[0-9]+ copies @ \\$ *[0-9]+ each" rows "${largest}")
list(LENGTH rows row_count)
if(row_count EQUAL 0)
  message(FATAL_ERROR "The summary of ${max_copies} copies shows no row of the schedule:\n${largest}")
endif()
# "2nd", "11th", "101st".
function(ordinal n out)
  math(EXPR tens "${n} % 100")
  math(EXPR ones "${n} % 10")
  if(tens GREATER_EQUAL 11 AND tens LESS_EQUAL 13)
    set(${out} "${n}th" PARENT_SCOPE)
  elseif(ones EQUAL 1)
    set(${out} "${n}st" PARENT_SCOPE)
  elseif(ones EQUAL 2)
    set(${out} "${n}nd" PARENT_SCOPE)
  elseif(ones EQUAL 3)
    set(${out} "${n}rd" PARENT_SCOPE)
  else()
    set(${out} "${n}th" PARENT_SCOPE)
  endif()
endfunction()
# The price list as the largest order's summary shows it, a row a band:
# "the 2nd to 5th copies at 22 dollars each, ..., from the 101st on at 8".
set(from 2)
set(bands "")
set(index 0)
foreach(row IN LISTS rows)
  math(EXPR index "${index} + 1")
  string(REGEX REPLACE "^([0-9]+) copies @ \\$ *([0-9]+) each$" "\\1;\\2" row "${row}")
  list(GET row 0 count)
  list(GET row 1 price)
  math(EXPR to "${from} + ${count} - 1")
  ordinal(${from} first)
  ordinal(${to} last)
  if(index EQUAL 1)
    set(each " dollars each")
  else()
    set(each "")
  endif()
  if(index EQUAL row_count)
    if(index EQUAL 1)
      set(band "every copy after the first at ${price}${each}")
    else()
      set(band "from the ${first} on at ${price}${each}")
    endif()
  elseif(count EQUAL 1)
    set(band "the ${first} at ${price}${each}")
  else()
    set(band "the ${first} to ${last} at ${price}${each}")
  endif()
  list(APPEND bands "${band}")
  math(EXPR from "${to} + 1")
endforeach()
list(JOIN bands ", " QDX_SCHEDULE)
# As a list, a row a line, for the README.
list(JOIN bands "\n- " QDX_PRICE_ROWS)
set(QDX_PRICE_ROWS "- ${QDX_PRICE_ROWS}")

screen_of("2 2 n N" outside)
value_of("${outside}" "First diskette: +\\$ *([0-9]+)\\.00" "charge for delivery elsewhere"
         outside_charge)
value_of("${outside}" "1 additional diskette\\(s\\): +\\$ *([0-9]+)\\.00"
         "price of an additional diskette" additional)

set(QDX_PRODUCT "${PRODUCT}")
set(QDX_VERSION "${VERSION}")
# How buyers reach the seller: a paragraph of its own after the address,
# when the seller gives it.
set(QDX_BUYER_CONTACT_PARAGRAPH "")
if(NOT "${QDX_BUYER_CONTACT}" STREQUAL "")
  set(QDX_BUYER_CONTACT_PARAGRAPH "\n${QDX_BUYER_CONTACT}\n")
endif()
set(QDX_MAX_COPIES "${max_copies}")
set(QDX_NEGOTIABLE_OVER "${negotiable_over}")
dollars("${first_copy}" QDX_FIRST_COPY)
dollars("${outside_charge}" QDX_OUTSIDE_CHARGE)
dollars("${additional}" QDX_ADDITIONAL_DISKETTE)
# The man page's footer names the product and version at its left, where
# man gives them the columns before the date (33 of 80): for a longer
# product, the program's name and the version, or the name alone.
set(QDX_MAN_SOURCE "${PRODUCT} ${VERSION}")
string(LENGTH "${QDX_MAN_SOURCE}" length)
if(length GREATER 32)
  set(QDX_MAN_SOURCE "qdx ${VERSION}")
  string(LENGTH "${QDX_MAN_SOURCE}" length)
  if(length GREATER 32)
    set(QDX_MAN_SOURCE "qdx")
  endif()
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
qdx_fit_paragraphs("${OUT_DIR}/windows-README.txt" 79)

# The package's README, a buyer's: its title underlined, the worked
# example indented as the rest of its blocks.
set(QDX_WORKED_EXAMPLE "${indented}")
string(LENGTH "${PRODUCT} ${VERSION} order program" title_length)
string(REPEAT "=" ${title_length} QDX_TITLE_RULE)
configure_file("${SOURCE_DIR}/packaging/README.in" "${OUT_DIR}/README.md" @ONLY)
qdx_fit_paragraphs("${OUT_DIR}/README.md" 79)
