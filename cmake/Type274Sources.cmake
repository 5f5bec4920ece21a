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

# type274_side_sources(VAR SOURCES...): of the sources listed, those of this platform; a source
# named ...Posix.cpp or ...Windows.cpp belongs to that side only. Every folder lists its sources
# by name, so that a file that is not listed is not built.
function(type274_side_sources variable)
  set(sources ${ARGN})
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "Posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "Windows\\.cpp$")
  endif()
  set(${variable} ${sources} PARENT_SCOPE)
endfunction()

# type274_add_version_resource(TARGET DESCRIPTION): on Windows, the project's version, its
# name and DESCRIPTION in TARGET's version resource.
function(type274_add_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(resource_file_type VFT_APP)
    set(suffix .exe)
  else()
    set(resource_file_type VFT_DLL)
    set(suffix .dll)
  endif()
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  set(resource_internal_name ${output_name})
  set(resource_file_name ${output_name}${suffix})
  set(resource_description "${description}")
  set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}Version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/VersionResource.rc.in ${resource} @ONLY)
  target_sources(${target} PRIVATE ${resource})
endfunction()
