# The product: the component with the kernel and the platform layer, as a shared library
# exporting exactly the names of component/Type274.def (libType274.so natively, Type274.dll
# for 32-bit Windows).
set(type274_library_parts type274_component type274_kernel type274_platform)

# The same objects as an archive, for the unit tests and fuzz targets that reach the plain
# functions and the store.
add_library(type274_static STATIC)
target_link_libraries(type274_static PUBLIC ${type274_library_parts})
if(TYPE274_FUZZ)
  return()
endif()

set(type274_export_list ${PROJECT_SOURCE_DIR}/component/Type274.def)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${type274_export_list})

add_library(Type274 SHARED)
add_library(Type274::Type274 ALIAS Type274)
target_link_libraries(Type274 PRIVATE ${type274_library_parts} PUBLIC type274_interface)

if(WIN32)
  set_target_properties(Type274 PROPERTIES PREFIX "" OUTPUT_NAME Type274)
  target_sources(Type274 PRIVATE ${type274_export_list})
  # The C and C++ runtime support linked in, so that the DLL imports only system DLLs.
  target_link_options(Type274 PRIVATE -static -static-libgcc -static-libstdc++)
else()
  # The version script is made from the same export list.
  file(STRINGS ${type274_export_list} def_lines)
  set(version_script "{\n  global:\n")
  foreach(line IN LISTS def_lines)
    string(STRIP "${line}" name)
    if(name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$" AND NOT name STREQUAL "EXPORTS")
      string(APPEND version_script "    ${name};\n")
    endif()
  endforeach()
  string(APPEND version_script "  local: *;\n};\n")
  set(version_script_file ${PROJECT_BINARY_DIR}/Type274.map)
  file(WRITE ${version_script_file} "${version_script}")
  target_link_options(Type274 PRIVATE -Wl,--version-script=${version_script_file} -Wl,--no-undefined
                      -Wl,-Bsymbolic-functions)
  set_property(TARGET Type274 APPEND PROPERTY LINK_DEPENDS ${version_script_file})
endif()
