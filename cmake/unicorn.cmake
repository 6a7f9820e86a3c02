# The Unicorn CPU emulator, which runs qdx.com in the DOS tests and the DOS
# fuzzer: UNICORN_FOUND, and the imported target Unicorn::unicorn.
find_path(UNICORN_INCLUDE_DIR unicorn/unicorn.h)
find_library(UNICORN_LIBRARY unicorn)
if(UNICORN_INCLUDE_DIR AND UNICORN_LIBRARY)
  set(UNICORN_FOUND ON)
  if(NOT TARGET Unicorn::unicorn)
    add_library(Unicorn::unicorn UNKNOWN IMPORTED)
    set_target_properties(Unicorn::unicorn PROPERTIES IMPORTED_LOCATION ${UNICORN_LIBRARY}
      INTERFACE_INCLUDE_DIRECTORIES ${UNICORN_INCLUDE_DIR})
  endif()
else()
  set(UNICORN_FOUND OFF)
endif()
