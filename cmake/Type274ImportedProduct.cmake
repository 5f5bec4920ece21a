# The product targets of another tree, imported from TYPE274_PRODUCT_TARGETS (as
# Type274Product::NAME) and known here by their names there as well, so that the tests refer
# to them alike in both trees.
set(TYPE274_PRODUCT_TARGET_NAMES "" CACHE STRING "NAME=EXPORTED_NAME of each product target to alias")
include(${TYPE274_PRODUCT_TARGETS})
foreach(names IN LISTS TYPE274_PRODUCT_TARGET_NAMES)
  string(REPLACE "=" ";" names "${names}")
  list(GET names 0 name)
  list(GET names 1 exported_name)
  get_target_property(type Type274Product::${exported_name} TYPE)
  if(type STREQUAL "EXECUTABLE")
    add_executable(${name} ALIAS Type274Product::${exported_name})
  else()
    add_library(${name} ALIAS Type274Product::${exported_name})
  endif()
endforeach()
