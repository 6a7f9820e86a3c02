# qdx.html: the core and the web layer compiled for wasm32 with clang,
# linked by lld with no C library, made able to wait for the buyer by
# wasm-opt (asyncify, for the read import alone), then gzipped and inlined
# with the page's script and style into one file. esbuild, where found,
# minifies the script and the style; without it they lose only their
# comments and indentation.
find_program(QDX_WASM_OPT wasm-opt REQUIRED)
find_program(QDX_ESBUILD esbuild)
set(QDX_PAGE_ESBUILD "")
if(QDX_ESBUILD)
  set(QDX_PAGE_ESBUILD ${QDX_ESBUILD})
else()
  message(STATUS "esbuild not found: qdx.html's script and style are not minified")
endif()

add_executable(qdx_wasm ${QDX_CORE_SOURCES} ${QDX_HOSTED_SOURCES} platform/web/web.cpp)
target_include_directories(qdx_wasm PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(qdx_wasm PRIVATE ${QDX_WARNINGS} ${QDX_CORE_FLAGS} -Oz -flto)
# One 64 KB page of memory: the program's data, and a stack far deeper
# than the dialog goes.
target_link_options(qdx_wasm PRIVATE -nostdlib -Oz -flto -Wl,--no-entry -Wl,--strip-all
  -Wl,-z,stack-size=16384 -Wl,--initial-memory=65536 -Wl,--max-memory=65536)

set(QDX_WASM ${CMAKE_CURRENT_BINARY_DIR}/qdx.wasm)
add_custom_command(OUTPUT ${QDX_WASM}
  COMMAND ${QDX_WASM_OPT} $<TARGET_FILE:qdx_wasm> --asyncify
          --pass-arg=asyncify-imports@qdx.read -Oz -o ${QDX_WASM}
  DEPENDS qdx_wasm
  COMMENT "Making qdx.wasm")

set(QDX_WEB_DIR ${CMAKE_CURRENT_SOURCE_DIR}/platform/web)
set(QDX_PAGE_PARTS ${QDX_WEB_DIR}/qdx.html.in ${QDX_WEB_DIR}/style.css ${QDX_WEB_DIR}/page.js
  ${QDX_WEB_DIR}/runner.js ${QDX_WEB_DIR}/make_page.cmake ${QDX_FACTS_DIR}/facts.cmake)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/qdx.html
  COMMAND ${CMAKE_COMMAND} -DWASM=${QDX_WASM} -DWEB_DIR=${QDX_WEB_DIR} -DESBUILD=${QDX_PAGE_ESBUILD}
          -DFACTS=${QDX_FACTS_DIR}/facts.cmake
          -DOUT=${CMAKE_CURRENT_BINARY_DIR}/qdx.html -DPRODUCT=${QDX_PRODUCT}
          -P ${QDX_WEB_DIR}/make_page.cmake
  DEPENDS ${QDX_WASM} ${QDX_PAGE_PARTS}
  COMMENT "Making qdx.html"
  VERBATIM)
add_custom_target(qdx_html ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/qdx.html)

include(GNUInstallDirs)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qdx.html DESTINATION ${CMAKE_INSTALL_DATADIR}/qdx)
