# Makes qdx.html, one self-contained page: the template with its style and
# its one script inlined, minified by esbuild when ESBUILD names it, the
# WebAssembly module gzipped, as base64, and a Content-Security-Policy that
# allows that script and that style by their hashes, and nothing from
# anywhere else.
#   cmake -DWASM=qdx.wasm -DWEB_DIR=platform/web -DOUT=qdx.html -DPRODUCT=QDX
#         -DFACTS=seller-facts/facts.cmake [-DESBUILD=esbuild] -P make_page.cmake
# PRODUCT, the product's name from the seller's settings, names the page;
# FACTS, the seller's facts the configure step read (cmake/seller.cmake),
# give its first screen.
cmake_minimum_required(VERSION 3.25)

# Base64 of bytes given in hex.
function(base64_of_hex hex out)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" n)
  set(text "")
  set(i 0)
  while(i LESS n)
    math(EXPR left "${n} - ${i}")
    string(SUBSTRING "${hex}" ${i} 6 chunk)
    set(chars 4)
    if(left EQUAL 4)
      string(APPEND chunk "00")
      set(chars 3)
    elseif(left EQUAL 2)
      string(APPEND chunk "0000")
      set(chars 2)
    endif()
    math(EXPR value "0x${chunk}")
    foreach(shift 18 12 6 0)
      if(chars GREATER 0)
        math(EXPR digit "(${value} >> ${shift}) & 63")
        string(SUBSTRING "${alphabet}" ${digit} 1 c)
        string(APPEND text "${c}")
        math(EXPR chars "${chars} - 1")
      else()
        string(APPEND text "=")
      endif()
    endforeach()
    math(EXPR i "${i} + 6")
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The CSP hash of a text: base64 of its SHA-256.
function(csp_hash text out)
  string(SHA256 digest "${text}")
  base64_of_hex("${digest}" b64)
  set(${out} "${b64}" PARENT_SCOPE)
endfunction()

# The module gzipped, by cmake's own archive writer: no other tool needed.
# Its header's time stamp is zeroed, so the same module makes the same page.
set(gzipped "${OUT}.wasm.gz")
file(ARCHIVE_CREATE OUTPUT "${gzipped}" PATHS "${WASM}" FORMAT raw COMPRESSION GZip
     COMPRESSION_LEVEL 9)
file(READ "${gzipped}" wasm_hex HEX)
file(REMOVE "${gzipped}")
string(SUBSTRING "${wasm_hex}" 0 8 gzip_magic)
if(NOT gzip_magic STREQUAL "1f8b0800")
  message(FATAL_ERROR "${WASM}: not gzipped as expected: ${gzip_magic}")
endif()
string(SUBSTRING "${wasm_hex}" 16 -1 gzip_rest)
set(wasm_hex "${gzip_magic}00000000${gzip_rest}")
base64_of_hex("${wasm_hex}" wasm_base64)

file(READ "${WEB_DIR}/runner.js" runner)
file(READ "${WEB_DIR}/page.js" page)
file(READ "${WEB_DIR}/style.css" style)
file(READ "${WEB_DIR}/qdx.html.in" html)
# The product's name as HTML text, in the page's title, heading and
# description.
string(REPLACE "&" "&amp;" product "${PRODUCT}")
string(REPLACE "<" "&lt;" product "${product}")
string(REPLACE ">" "&gt;" product "${product}")
string(REPLACE "\"" "&quot;" product "${product}")
string(REPLACE "@QDX_PRODUCT@" "${product}" html "${html}")

# Comment lines and indentation are for the reader of the sources, not for
# the buyer's download.
function(compact text out)
  string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" text "\n${text}")
  string(REGEX REPLACE "\n[ \t]+" "\n" text "${text}")
  string(REGEX REPLACE "\n\n+" "\n" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# esbuild minifies for the oldest browsers the page runs in (the first with
# DecompressionStream), so that it writes nothing newer than they read.
set(browsers chrome80,firefox113,safari16.4)
function(minify text loader out)
  set(file "${OUT}.${loader}")
  file(WRITE "${file}" "${text}")
  execute_process(COMMAND "${ESBUILD}" --minify --loader=${loader} --target=${browsers}
                  --log-level=warning
                  INPUT_FILE "${file}" OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  file(REMOVE "${file}")
  if(failed)
    message(FATAL_ERROR "esbuild could not minify the page's ${loader}")
  endif()
  string(REGEX REPLACE "\n$" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

if(ESBUILD)
  minify("${runner}\n${page}" js script)
  minify("${style}" css style)
else()
  compact("${runner}" runner)
  compact("${page}" page)
  string(REGEX REPLACE "/\\*[^*]*\\*/" "" style "${style}")
  compact("${style}" style)
  set(script "\n${runner}\n${page}")
  set(style "\n${style}")
endif()

# The buyer's contact line, when there is one, wraps anywhere: an address
# or a telephone number is one long word on a phone.
include("${FACTS}")
if(NOT "${QDX_BUYER_CONTACT}" STREQUAL "")
  string(APPEND style "#contact{overflow-wrap:anywhere}")
endif()

string(REPLACE "@QDX_WASM@" "${wasm_base64}" html "${html}")
csp_hash("${script}" script_hash)
csp_hash("${style}" style_hash)

# The page's script waits in a template, as text, and a loader runs it once
# the page has been painted: the first screen is on screen without waiting
# for the script to be read. Until then the loader keeps the answers sent
# (qdxEarly), for the program to take first. The policy allows both by
# their hashes.
set(loader "var qdxEarly=[];document.getElementById('answer-form').onsubmit=function(e){e.preventDefault();qdxEarly.push(answer.value);answer.value=''};requestAnimationFrame(function(){setTimeout(function(){var s=document.createElement('script');s.textContent=document.getElementById('code').content.firstChild.data;document.body.appendChild(s)})})")
csp_hash("${loader}" loader_hash)
# The script is kept in a comment, where the parser reads no character
# reference or tag: it needs no escaping. A script a comment cannot hold is
# escaped as text instead.
if(script MATCHES "--!?>|<!-$|^-?>")
  set(code "${script}")
  string(REPLACE "&" "&amp;" code "${code}")
  string(REPLACE "<" "&lt;" code "${code}")
else()
  set(code "<!--${script}-->")
endif()

# The first screen, the banner, the notice and the copies question, as the
# program writes them at start-up: shown with the page's first paint,
# before the program has run. They are the program's own texts, as the
# configure step read them from its text pool (cmake/seller_facts.cpp).
# The page checks them against what the program writes and shows what
# that is if they differ.
include("${FACTS}")
set(first_screen "${QDX_BANNER}\n\n${QDX_PRICE_NOTICE}\n\n${QDX_COPIES_PROMPT}")
string(REPLACE "&" "&amp;" first_screen "${first_screen}")
string(REPLACE "<" "&lt;" first_screen "${first_screen}")
# The question the answer box is described by, until the program asks it.
string(REGEX REPLACE " *: *$" "" first_question "${QDX_COPIES_PROMPT}")
string(REPLACE "&" "&amp;" first_question "${first_question}")
string(REPLACE "<" "&lt;" first_question "${first_question}")
string(REPLACE "@QDX_FIRST_SCREEN@" "${first_screen}" html "${html}")
# How buyers reach the seller, a paragraph under the dialog when the seller
# gives it.
set(buyer_contact "")
if(NOT "${QDX_BUYER_CONTACT}" STREQUAL "")
  string(REPLACE "&" "&amp;" buyer_contact "${QDX_BUYER_CONTACT}")
  string(REPLACE "<" "&lt;" buyer_contact "${buyer_contact}")
  string(REPLACE ">" "&gt;" buyer_contact "${buyer_contact}")
  set(buyer_contact "<p id=\"contact\">${buyer_contact}</p>\n")
endif()
string(REPLACE "@QDX_BUYER_CONTACT@" "${buyer_contact}" html "${html}")
string(REPLACE "@QDX_FIRST_QUESTION@" "${first_question}" html "${html}")

# Placed by hand rather than by configure_file: the texts hold @ signs.
string(REPLACE "@QDX_SCRIPT_HASH@" "${script_hash}" html "${html}")
string(REPLACE "@QDX_LOADER_HASH@" "${loader_hash}" html "${html}")
string(REPLACE "@QDX_STYLE_HASH@" "${style_hash}" html "${html}")
string(REPLACE "@QDX_STYLE@" "${style}" html "${html}")
string(REPLACE "@QDX_LOADER@" "${loader}" html "${html}")
string(REPLACE "@QDX_CODE@" "${code}" html "${html}")
file(WRITE "${OUT}" "${html}")
