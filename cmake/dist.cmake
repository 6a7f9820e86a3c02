# What a seller ships, made from this tree and this configuration.
#
# qdx.1, README.md and windows-README.txt in the build tree: the man page
# and the READMEs of the package (a buyer's) and the zip, their worked
# example and prices read from the screen of the program built here, the
# payee from the seller's facts.
set(QDX_DOCS ${CMAKE_CURRENT_BINARY_DIR}/qdx.1 ${CMAKE_CURRENT_BINARY_DIR}/README.md
  ${CMAKE_CURRENT_BINARY_DIR}/windows-README.txt)
add_custom_command(OUTPUT ${QDX_DOCS}
  COMMAND ${CMAKE_COMMAND} -DQDX=$<TARGET_FILE:qdx> -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}
          -DOUT_DIR=${CMAKE_CURRENT_BINARY_DIR} -DFACTS=${QDX_FACTS_DIR}/facts.cmake
          -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/make_docs.cmake
  DEPENDS qdx ${QDX_SELLER_FILE} ${CMAKE_CURRENT_SOURCE_DIR}/qdx.1.in
          ${CMAKE_CURRENT_SOURCE_DIR}/packaging/README.in
          ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows-README.txt.in
          ${CMAKE_CURRENT_SOURCE_DIR}/packaging/make_docs.cmake
          ${CMAKE_CURRENT_SOURCE_DIR}/packaging/example.cmake
  COMMENT "Making the man page and the READMEs from the program's own screen"
  VERBATIM)
add_custom_target(qdx_docs ALL DEPENDS ${QDX_DOCS})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qdx.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# cmake --build build --target preview: the form of the worked example as
# the printer gets it, in preview/form.txt, and as one page of PDF where
# Ghostscript can make one. Nothing goes to a print queue.
add_custom_target(preview
  COMMAND ${CMAKE_COMMAND} -DQDX=$<TARGET_FILE:qdx>
          -DOUT_DIR=${CMAKE_CURRENT_BINARY_DIR}/preview
          -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/preview.cmake
  DEPENDS qdx
  VERBATIM)

# cmake --build build --target dist: into dist/, the Linux program, qdx.com,
# qdx.html, the Windows zip and the Debian package. The web and Windows
# programs are built here, in web/ and windows/ (or in the trees a test
# build names with QDX_WEB_BUILD and QDX_WINDOWS_BUILD), from this source
# tree; what cannot be made for want of a tool is named, with the reason,
# and the rest is made. windows-zip makes the zip alone, into dist/.
if(QDX_WEB_BUILD)
  set(QDX_DIST_WEB_TREE ${QDX_WEB_BUILD})
else()
  set(QDX_DIST_WEB_TREE ${CMAKE_CURRENT_BINARY_DIR}/web)
endif()
if(QDX_WINDOWS_BUILD)
  set(QDX_DIST_WINDOWS_TREE ${QDX_WINDOWS_BUILD})
else()
  set(QDX_DIST_WINDOWS_TREE ${CMAKE_CURRENT_BINARY_DIR}/windows)
endif()
if(QDX_DOS)
  set(QDX_DIST_COM ${CMAKE_CURRENT_BINARY_DIR}/qdx.com)
  set(QDX_DIST_COM_TARGET qdx_com)
else()
  set(QDX_DIST_COM "")
  set(QDX_DIST_COM_TARGET "")
endif()
set(QDX_DIST_ARGUMENTS
  -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR} -DBINARY_DIR=${CMAKE_CURRENT_BINARY_DIR}
  -DDIST_DIR=${CMAKE_CURRENT_BINARY_DIR}/dist -DPRODUCT=${QDX_PRODUCT} -DVERSION=${QDX_VERSION}
  -DQDX=$<TARGET_FILE:qdx> -DQDX_COM=${QDX_DIST_COM} -DWEB_TREE=${QDX_DIST_WEB_TREE}
  -DWINDOWS_TREE=${QDX_DIST_WINDOWS_TREE} -DWERROR=${QDX_WERROR} -DSELLER=${QDX_SELLER_FILE}
  -DFACTS=${QDX_FACTS_DIR}/facts.cmake
  -DGENERATOR=${CMAKE_GENERATOR})
add_custom_target(dist
  COMMAND ${CMAKE_COMMAND} ${QDX_DIST_ARGUMENTS} -DPARTS=linux,com,web,windows,zip,deb
          -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/dist.cmake
  DEPENDS qdx qdx_docs ${QDX_DIST_COM_TARGET}
  USES_TERMINAL
  VERBATIM)
add_custom_target(windows-zip
  COMMAND ${CMAKE_COMMAND} ${QDX_DIST_ARGUMENTS} -DPARTS=web,windows,zip
          -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/dist.cmake
  DEPENDS qdx qdx_docs ${QDX_DIST_COM_TARGET}
  USES_TERMINAL
  VERBATIM)
