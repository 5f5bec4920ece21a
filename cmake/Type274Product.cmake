# The product: the component with the kernel and the platform layer, as a shared library
# exporting exactly the names of component/Type274.def (natively libType274.so.16.0.0 with its
# links libType274.so.16 and libType274.so, Type274.dll for 32-bit Windows).
set(type274_library_parts type274_component type274_kernel type274_platform)

# The file name by which a program loads the library at run time, as the system's loader
# would: the DLL's, or natively the library's SONAME.
if(WIN32)
  set(type274_loaded_file_name $<TARGET_FILE_NAME:Type274>)
else()
  set(type274_loaded_file_name $<TARGET_SONAME_FILE_NAME:Type274>)
endif()

# The same objects as an archive, for the unit tests and fuzz targets that reach the plain
# functions and the store.
add_library(type274_static STATIC EXCLUDE_FROM_ALL)
target_link_libraries(type274_static PUBLIC ${type274_library_parts})
if(TYPE274_FUZZ)
  return()
endif()
if(TYPE274_PRODUCT_TARGETS)
  include(Type274ImportedProduct)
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
  type274_add_version_resource(Type274 "${PROJECT_DESCRIPTION}")
  # The C and C++ runtime support linked in, so that the DLL imports only system DLLs; without
  # the debugging sections that the runtime's archives bring, which every load would map.
  target_link_options(Type274 PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--strip-debug)
else()
  # Versioned as the system's libraries are: the SONAME carries the major version, that of the
  # component interface, so that a program linked against it is never run against another.
  set_target_properties(Type274 PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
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

# Installed: the library (on Windows the DLL with its export list beside it, and an import
# library that the linkers of other tool chains read too), the CMake package and the
# pkg-config file, which finds the prefix from its own place and so moves with it.
if(WIN32)
  set_target_properties(Type274 PROPERTIES IMPORT_PREFIX "" IMPORT_SUFFIX ".lib")
  install(FILES ${type274_export_list} DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS Type274 type274_interface EXPORT Type274Targets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})

include(CMakePackageConfigHelpers)
set(type274_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Type274)
install(EXPORT Type274Targets NAMESPACE Type274:: DESTINATION ${type274_package_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/Type274Config.cmake.in
                              ${PROJECT_BINARY_DIR}/Type274Config.cmake INSTALL_DESTINATION ${type274_package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/Type274ConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/Type274Config.cmake ${PROJECT_BINARY_DIR}/Type274ConfigVersion.cmake
        DESTINATION ${type274_package_dir})

set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH pc_prefix_from_pc_dir /prefix/${pc_dir} /prefix)
string(REGEX REPLACE "/$" "" pc_prefix_from_pc_dir "${pc_prefix_from_pc_dir}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/type274.pc.in ${PROJECT_BINARY_DIR}/type274.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/type274.pc DESTINATION ${pc_dir})

# The documentation, with the pictures it shows at the same places relative to it, and the
# examples of a C host and a Fortran caller, which the consumer test builds from there.
set(type274_documents README.md BENCHMARKS.md)
install(FILES ${type274_documents} DESTINATION ${CMAKE_INSTALL_DOCDIR})
foreach(document IN LISTS type274_documents)
  file(STRINGS ${PROJECT_SOURCE_DIR}/${document} picture_lines REGEX "!\\[[^]]*\\]\\([^)]+\\)")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${document})
  foreach(line IN LISTS picture_lines)
    string(REGEX MATCHALL "!\\[[^]]*\\]\\([^)]+\\)" pictures "${line}")
    foreach(picture IN LISTS pictures)
      string(REGEX REPLACE "^.*\\(([^)]+)\\)$" "\\1" picture_path "${picture}")
      get_filename_component(picture_dir "${picture_path}" DIRECTORY)
      install(FILES ${PROJECT_SOURCE_DIR}/${picture_path} DESTINATION ${CMAKE_INSTALL_DOCDIR}/${picture_dir})
    endforeach()
  endforeach()
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/examples/HostExample.c ${PROJECT_SOURCE_DIR}/tests/fortran/FortranCaller.f90
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
