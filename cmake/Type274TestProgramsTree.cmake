# The test programs of a product tree whose toolchain cannot build them, in a tree of their own
# (test-programs/) configured with TYPE274_TEST_TOOLCHAIN_FILE. That tree builds its own test
# archive of the library's sources but imports this tree's shipped files (Type274Product::NAME)
# and knows them by their names here, puts its programs next to them, and its tests are run by
# this tree's ctest.
include(ExternalProject)

set(shipped_targets Type274)
if(TARGET type274-run)
  list(APPEND shipped_targets type274-run)
endif()
# Each as NAME=EXPORTED_NAME.
set(shipped_target_names)
foreach(target IN LISTS shipped_targets)
  get_target_property(exported_name ${target} EXPORT_NAME)
  if(NOT exported_name)
    set(exported_name ${target})
  endif()
  list(APPEND shipped_target_names ${target}=${exported_name})
endforeach()
set(product_targets_file ${PROJECT_BINARY_DIR}/Type274ProductTargets.cmake)
export(TARGETS ${shipped_targets} type274_interface NAMESPACE Type274Product:: FILE ${product_targets_file})

set(test_programs_dir ${PROJECT_BINARY_DIR}/test-programs)
ExternalProject_Add(test_programs
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${test_programs_dir}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${TYPE274_TEST_TOOLCHAIN_FILE}
             -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
             -DTYPE274_PRODUCT_TARGETS=${product_targets_file}
             -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=$<TARGET_FILE_DIR:Type274>
             -DCMAKE_LIBRARY_OUTPUT_DIRECTORY=$<TARGET_FILE_DIR:Type274>
  CMAKE_CACHE_ARGS -DTYPE274_PRODUCT_TARGET_NAMES:STRING=${shipped_target_names}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  DEPENDS ${shipped_targets})

set(test_programs_tests ${PROJECT_BINARY_DIR}/TestProgramsTests.cmake)
file(WRITE ${test_programs_tests} "subdirs(\"${test_programs_dir}\")\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${test_programs_tests})
