# The product's name and version, read from seller.hpp (or the file
# QDX_SELLER names, built in its place), the one place they are written:
# the package, the zip and the man page carry them. An edit of the file
# configures the build again.
set(QDX_SELLER "" CACHE FILEPATH "Another seller's settings to build in place of seller.hpp")
if(QDX_SELLER)
  get_filename_component(QDX_SELLER_FILE "${QDX_SELLER}" ABSOLUTE)
else()
  set(QDX_SELLER_FILE "${CMAKE_CURRENT_SOURCE_DIR}/seller.hpp")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QDX_SELLER_FILE}")

function(qdx_seller_string name out)
  file(STRINGS "${QDX_SELLER_FILE}" lines REGEX "^[ \t]*\\.${name}[ \t]*=")
  list(LENGTH lines count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "seller.hpp: .${name} must be set once, on a line of its own, as "
                        ".${name} = \"...\", (found ${count} such lines)")
  endif()
  if(NOT lines MATCHES "^[ \t]*\\.${name}[ \t]*=[ \t]*\"([^\"\\\\]*)\"[ \t]*,")
    message(FATAL_ERROR "seller.hpp: .${name} must be one plain string literal: ${lines}")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

qdx_seller_string(product QDX_PRODUCT)
qdx_seller_string(version QDX_VERSION)
# A Debian upstream version and a file name: a digit first, then letters,
# digits, dots, plus signs and tildes.
if(NOT QDX_VERSION MATCHES "^[0-9][A-Za-z0-9.+~]*$")
  message(FATAL_ERROR "seller.hpp: .version \"${QDX_VERSION}\" must start with a digit and hold "
                      "only letters, digits, '.', '+' and '~' (it names the package and the zip)")
endif()
if(QDX_PRODUCT STREQUAL "")
  message(FATAL_ERROR "seller.hpp: .product must not be empty")
endif()
