# What must not compile, compiled for real: a seller.hpp with a price of 0
# (the one check of the settings is tested case by case in
# settings_test.cpp, and its message at configure time by
# seller_check.cmake; this shows that a file compiled without that step
# stops too), a slice cut longer than the text it is cut from, and a part
# of the pool reworded without the piece it shares with another line. The
# unedited sources must compile.
#   cmake -DCXX=<compiler> -DSOURCE_DIR=<tree> -DSELLER=<seller.hpp> -DWORK_DIR=<scratch>
#         -P compile_checks.cmake
cmake_minimum_required(VERSION 3.25)

set(units order/summary.cpp order/entry.cpp order/form.cpp)

# Compiles `source` with `seller_dir` first on the include path.
function(compile seller_dir source result output)
  execute_process(
    COMMAND ${CXX} -std=c++20 -fsyntax-only -ffreestanding -fno-exceptions -fno-rtti
            -I ${seller_dir} -I ${SOURCE_DIR} ${source}
    RESULT_VARIABLE code ERROR_VARIABLE err OUTPUT_VARIABLE out)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

# A folder holding `text` as seller.hpp.
function(seller_folder name text folder)
  set(dir ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${dir})
  file(WRITE ${dir}/seller.hpp "${text}")
  set(${folder} ${dir} PARENT_SCOPE)
endfunction()

set(failures 0)
function(expect_refused what seller_dir source said)
  compile(${seller_dir} ${source} code output)
  set(missing "")
  foreach(s ${said})
    string(FIND "${output}" "${s}" at)
    if(at EQUAL -1)
      list(APPEND missing "${s}")
    endif()
  endforeach()
  if(code EQUAL 0 OR missing)
    message(SEND_ERROR "${what}: compiled, or the compiler did not say ${missing}:\n${output}")
  else()
    message(STATUS "refused as it must be: ${what}")
  endif()
endfunction()

file(READ ${SELLER} seller)
seller_folder(unedited "${seller}" unedited)
foreach(unit ${units})
  compile(${unedited} ${SOURCE_DIR}/${unit} code output)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "The unedited ${unit} does not compile:\n${output}")
  endif()
endforeach()

# The seller's own file, with only the first copy's price made 0.
string(REGEX REPLACE "(\\.first_copy_price = )[0-9]+," "\\10," free "${seller}")
if(free STREQUAL seller)
  message(FATAL_ERROR "no `.first_copy_price = <number>,` in ${SELLER}")
endif()
seller_folder(price-0 "${free}" free_dir)
foreach(unit ${units})
  expect_refused("${unit} with a first copy at 0 dollars" ${free_dir} ${SOURCE_DIR}/${unit}
                 "seller.hpp: a setting cannot work;configure the build")
endforeach()

# A slice past the text it is cut from.
foreach(cut "qdx::text::blanks(38)" "qdx::text::head(qdx::text::first_copy, 15)"
            "qdx::text::tail(qdx::text::prompt_close, 5)")
  string(MAKE_C_IDENTIFIER "${cut}" name)
  file(WRITE ${WORK_DIR}/${name}.cpp
       "#include \"text/pool.hpp\"\nconstexpr qdx::Text cut = ${cut};\n")
  expect_refused("${cut}" ${unedited} ${WORK_DIR}/${name}.cpp "slice_past_its_text")
endforeach()

# A folder holding text/pool.hpp with `from` replaced by `to` (once).
function(pool_folder name from to folder)
  file(READ ${SOURCE_DIR}/text/pool.hpp pool)
  string(FIND "${pool}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no `${from}` in text/pool.hpp")
  endif()
  string(LENGTH "${from}" n)
  string(SUBSTRING "${pool}" 0 ${at} before)
  math(EXPR after_at "${at} + ${n}")
  string(SUBSTRING "${pool}" ${after_at} -1 after)
  set(dir ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${dir})
  file(WRITE ${dir}/text/pool.hpp "${before}${to}${after}")
  set(${folder} ${dir} PARENT_SCOPE)
endfunction()

# The copies question's end reworded alone: the diskettes question, which
# shares it, would change with it.
pool_folder(copies-end "order (1-\").add_number(s.max_copies, 0).add(\") : \")"
            "order (1-\").add_number(s.max_copies, 0).add(\"): \")" dir)
expect_refused("the copies question's end reworded alone" ${dir} ${SOURCE_DIR}/order/entry.cpp
               "shared piece `prompt_close`;in the part `copies_prompt`;reword both alike")
# "First diskette:" reworded: the additional diskettes' line shares its
# words.
pool_folder(first-diskette "l.add(\"First diskette:   $\")" "l.add(\"First  diskette:   $\")" dir)
expect_refused("the first diskette's label reworded alone" ${dir} ${SOURCE_DIR}/order/summary.cpp
               "shared piece `diskette`;in the part `first_diskette`")
# Lengthened at its end: the lines cut from it would not show the end.
pool_folder(first-diskette-end "l.add(\"First diskette:   $\")" "l.add(\"First diskette:   $ \")" dir)
expect_refused("the first diskette's label lengthened at its end" ${dir}
               ${SOURCE_DIR}/order/summary.cpp "shared piece `label_end`;in the part `first_diskette`")
# Both reworded alike: they build.
pool_folder(both-ends "at_tail, l.add(\") : \"))" "at_tail, l.add(\"): \"))" dir)
file(READ ${dir}/text/pool.hpp pool)
string(REPLACE "order (1-\").add_number(s.max_copies, 0).add(\") : \")"
               "order (1-\").add_number(s.max_copies, 0).add(\"): \")" pool "${pool}")
file(WRITE ${dir}/text/pool.hpp "${pool}")
compile(${dir} ${SOURCE_DIR}/order/entry.cpp code output)
if(NOT code EQUAL 0)
  message(SEND_ERROR "the copies question and its shared end reworded alike do not compile:\n${output}")
else()
  message(STATUS "compiles as it must: a shared piece and its part reworded alike")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
