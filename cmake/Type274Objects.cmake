# type274_add_objects(NAME SOURCES...): one part of the library, compiled once into objects
# that the shared library and the test archive both take. Only the exported routines are
# visible outside the shared library, and calls inside it bind inside it.
function(type274_add_objects name)
  add_library(${name} OBJECT ${ARGN})
  set_target_properties(${name} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_compile_definitions(${name} PUBLIC TYPE274_BUILDING)
  target_link_libraries(${name} PUBLIC type274_interface)
  if(NOT WIN32)
    target_compile_options(${name} PRIVATE -fno-semantic-interposition)
  endif()
endfunction()
