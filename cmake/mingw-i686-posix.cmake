# The Windows test programs' toolchain: mingw-w64's posix thread flavour, which GoogleTest
# needs. Everything links statically, so no thread DLL ships with the tests. The product is not
# built with it (see mingw-i686.cmake).
set(TYPE274_MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686-common.cmake)
