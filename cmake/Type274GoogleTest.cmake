# GoogleTest built with the cross toolchain, for which no package exists: from the sources of
# Debian's googletest package (or of the directory TYPE274_GOOGLETEST_SOURCE_DIR names).
# Its targets have the names of the native package's, such as GTest::gtest_main.
set(TYPE274_GOOGLETEST_SOURCE_DIR "" CACHE PATH "GoogleTest sources to build for the cross toolchain")
if(NOT TYPE274_GOOGLETEST_SOURCE_DIR)
  execute_process(COMMAND dpkg-query -L googletest OUTPUT_VARIABLE googletest_files
                  RESULT_VARIABLE not_listed ERROR_QUIET)
  if(not_listed)
    message(FATAL_ERROR "GoogleTest sources not found: install Debian's googletest package or set "
                        "TYPE274_GOOGLETEST_SOURCE_DIR")
  endif()
  # The package's top directory is the one whose CMakeLists.txt comes first in its listing.
  string(REGEX MATCH "[^\n]*/CMakeLists\\.txt" top_list "${googletest_files}")
  get_filename_component(googletest_dir "${top_list}" DIRECTORY)
  set(TYPE274_GOOGLETEST_SOURCE_DIR "${googletest_dir}" CACHE PATH
      "GoogleTest sources to build for the cross toolchain" FORCE)
endif()

set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${TYPE274_GOOGLETEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
